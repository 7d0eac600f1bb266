#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>

class QFile;
class QSaveFile;

// A file the program reads while it writes, which no output may take the place of.
struct InputFile
{
    QString path;
    QString role;  // what the file is to the user: "the recording", "the marker file", ...
};

// Where one output goes, looked at before anything is written. A regular file, or a name not yet
// taken, is written beside its place and takes it only when complete, so that a failed write
// leaves what was there. Anything else that exists (a device, a FIFO, a socket, standard output)
// is written in place: a file renamed over it would destroy it. Symbolic links are followed, so
// a link stays a link and its target gets the content.
class OutputTarget
{
public:
    explicit OutputTarget(const QString &path);
    static OutputTarget standardOutput();
    OutputTarget(OutputTarget &&) noexcept;
    ~OutputTarget();

    // The name as given, for messages.
    const QString &path() const { return path_; }
    // The target is a regular file now, which the write replaces.
    bool replacesFile() const { return exists_ && !inPlace_; }
    bool writesInPlace() const { return inPlace_; }
    // Where a regular file is written: the name with its links followed.
    const QString &writtenPath() const { return resolved_; }

    // Empty when the target is none of the inputs under any name (links, hard links, "..");
    // otherwise the refusal, naming the target and the input.
    QString refusal(const QVector<InputFile> &inputs) const;

    // open, write, then commit, which puts a regular file in its place. After a failure reason()
    // says why in the system's words; cancel() drops what was written beside a regular file (a
    // device keeps what reached it).
    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    bool commit();
    void cancel();
    const QString &reason() const { return reason_; }

private:
    OutputTarget() = default;
    bool fail(int savedErrorNumber);

    QString path_;
    QString resolved_;   // links followed; what a regular file is written as
    bool exists_ = false;
    bool inPlace_ = false;
    bool standardOutput_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;

    std::unique_ptr<QSaveFile> atomic_;
    std::unique_ptr<QFile> direct_;
    QString reason_;
};
