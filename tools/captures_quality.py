#!/usr/bin/env python3
"""Real captures through tarvix-cli beside their independent reference (rtl_433's analyser).

Usage: tools/captures_quality.py CLI CAPTURES_DIR
CAPTURES_DIR holds NAME_250k.cu8 files and reference.json ({name: {decoded: [...], analyser:
[{time_s, guess, short_us, long_us, rows}]}}). Per capture: the reference's packages, how many of
them lie in a burst Tarvix lists (from 1 ms before its start to its end), the packages with bit
rows and how many of those have every row among the rows Tarvix demodulated there (all as given
or all inverted: which width or position is 1 is a convention), Tarvix's bursts and codings.
"""
import json
import subprocess
import sys


def json_lines(cli, command, path):
    out = subprocess.run([cli, command, "--json", path], capture_output=True, text=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def rate_of(name):
    for token in name.replace(".", "_").split("_"):
        if token.endswith("k") and token[:-1].isdigit():
            return float(token[:-1]) * 1e3
    return None


def covers(record, time, rate):
    start = record["start"] / rate
    return start - 0.001 <= time <= start + record["samples"] / rate


def inverted(bits):
    return "".join("0" if c == "1" else "1" for c in bits)


def main():
    cli, folder = sys.argv[1], sys.argv[2]
    reference = json.load(open(f"{folder}/reference.json"))
    totals = [0] * 5
    print("| capture | packages | in a burst | with rows | rows held | bursts | codings |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for name in sorted(reference):
        rate = rate_of(name)
        path = f"{folder}/{name}"
        bursts = json_lines(cli, "bursts", path)
        demod = json_lines(cli, "demod", path)
        packages = reference[name]["analyser"]
        found = sum(any(covers(b, p["time_s"], rate) for b in bursts) for p in packages)
        with_rows = [p for p in packages if p.get("rows")]
        held = 0
        for p in with_rows:
            rows = [row for r in demod if covers(r, p["time_s"], rate) for row in r["rows"]]
            if all(row in rows for row in p["rows"]) or all(inverted(row) in rows for row in p["rows"]):
                held += 1
        codings = {}
        for r in demod:
            codings[r["coding"] or "none"] = codings.get(r["coding"] or "none", 0) + 1
        coding_text = ", ".join(f"{k} {v}" for k, v in sorted(codings.items()))
        print(f"| {name} | {len(packages)} | {found} | {len(with_rows)} | {held} | {len(bursts)} | {coding_text} |")
        for i, value in enumerate((len(packages), found, len(with_rows), held, len(bursts))):
            totals[i] += value
    print(f"| **all** | {totals[0]} | {totals[1]} | {totals[2]} | {totals[3]} | {totals[4]} | |")


if __name__ == "__main__":
    main()
