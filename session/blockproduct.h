#pragma once

#include "complexsample.h"
#include "frameengine.h"

#include <QVector>

#include <functional>
#include <memory>
#include <optional>

// The block a product is made of: its samples, and its frame data with the settings that made it.
struct BlockFrames
{
    const SampleBlock &block;
    const QVector<float> &frameData;
    const FrameSettings &settings;
};

// One order of a view's per-block work: the view's settings as they were when the block was asked
// for, made of the block once (on the worker for a large block, in line for a small one) and taken
// once, while the block is announced.
class BlockProduct
{
public:
    virtual ~BlockProduct() = default;
    // On any thread; reads only the block and what the order holds.
    virtual void make(const BlockFrames &frames) = 0;
    // A product of the frame data is stale once the frame data is made again.
    virtual bool usesFrameData() const = 0;
};

// A product as a view declares it: a plain function that makes Result of the block under Settings.
// Result may keep working storage beside what the view takes; it is reused from block to block.
template <class Settings, class Result>
class BlockProductOf final : public BlockProduct
{
public:
    using Make = void (*)(const BlockFrames &frames, const Settings &settings, Result &result);

    BlockProductOf(Make make, bool usesFrameData) : make_(make), usesFrameData_(usesFrameData) {}
    void make(const BlockFrames &frames) override { make_(frames, settings, result); }
    bool usesFrameData() const override { return usesFrameData_; }

    Settings settings;
    Result result;

private:
    Make make_;
    bool usesFrameData_;
};
