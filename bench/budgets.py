#!/usr/bin/env python3
"""Checks a run of twinorbs_bench against bench/budgets.json.

Reads Google Benchmark's JSON output, takes each benchmark's median (or its single run),
prints one table row per benchmark with its budget and PASS / FAIL, the ratio of every
fast/baseline pair and of every benchmark measured against another (a time or a counter),
and with --readme rewrites the table in bench/README.md. Exits 1 when a budget is missed
or a budgeted benchmark did not run.
"""
import argparse
import json
import re
import sys

UNIT_NS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
IGNORED_NAME_PARTS = re.compile(r"^(iterations|repeats|min_time|threads):|^(manual_time|real_time|process_time)$")
TABLE_START = "<!-- budget table: written by scripts/bench from bench/budgets.json -->"
TABLE_END = "<!-- end of budget table -->"


def base_name(run_name):
    return "/".join(p for p in run_name.split("/") if not IGNORED_NAME_PARTS.match(p))


def medians(run):
    """Base name -> {"ns": median real time, "counters": {...}} or {"error": text}."""
    out, singles = {}, {}
    for b in run.get("benchmarks", []):
        name = base_name(b.get("run_name", b["name"]))
        if b.get("error_occurred"):
            out[name] = {"error": b.get("error_message", "error")}
            continue
        entry = {
            "ns": b["real_time"] * UNIT_NS[b.get("time_unit", "ns")],
            "cpu_ns": b["cpu_time"] * UNIT_NS[b.get("time_unit", "ns")],
            "counters": {k: v for k, v in b.items() if isinstance(v, (int, float)) and k not in (
                "real_time", "cpu_time", "iterations", "repetitions", "repetition_index", "threads",
                "family_index", "per_family_instance_index")},
        }
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                out[name] = entry
        else:
            singles.setdefault(name, entry)
    for name, entry in singles.items():
        out.setdefault(name, entry)
    return out


def show_time(ns, unit=None):
    if unit is None:
        unit = "ns" if ns < 1e3 else "us" if ns < 1e6 else "ms" if ns < 1e9 else "s"
    value = ns / UNIT_NS[unit]
    return f"{value:.3g} {'µs' if unit == 'us' else unit}"


def check(entry, budget):
    """(figure text, budget text, verdict) for one benchmark."""
    if entry is None:
        return "not run", budget_text(budget), "FAIL" if budget else ""
    if "error" in entry:
        return "error: " + entry["error"], budget_text(budget), "FAIL" if budget else "error"
    if not budget:
        return show_time(entry["ns"]), "", ""
    if "time" in budget:
        value = entry["ns"] / UNIT_NS[budget["time"]]
        figure = show_time(entry["ns"], budget["time"])
    else:
        value = entry["counters"].get(budget["counter"])
        if value is None:
            return "no counter " + budget["counter"], budget_text(budget), "FAIL"
        figure = f"{value:.4g} {budget['counter']}"
    ok = value <= budget["max"] if "max" in budget else value >= budget["min"]
    return figure, budget_text(budget), "PASS" if ok else "FAIL"


def budget_text(budget):
    if not budget:
        return ""
    if "time" in budget:
        return f"< {budget['max']} {'µs' if budget['time'] == 'us' else budget['time']}"
    if "min" in budget:
        return f"≥ {budget['min']:g} {budget['counter']}"
    return f"≤ {budget['max']:g} {budget['counter']}"


def rows(budgets, results):
    table, failed = [], False
    for b in budgets["benchmarks"]:
        figure, limit, verdict = check(results.get(b["name"]), b.get("budget"))
        failed |= verdict == "FAIL"
        table.append((b["name"], b["what"], limit, figure, verdict))
    for p in budgets["pairs"]:
        fast, slow = results.get(p["fast"]), results.get(p["baseline"])
        name = f"{p['baseline']} / {p['fast']}"
        limit = f"≥ {p['min']}x" if "min" in p else ""
        if not fast or not slow or "error" in fast or "error" in slow:
            table.append((name, "ratio of the pair", limit, "not run", "FAIL" if "min" in p else ""))
            failed |= "min" in p
            continue
        ratio = slow["ns"] / fast["ns"]
        verdict = ("PASS" if ratio >= p["min"] else "FAIL") if "min" in p else ""
        failed |= verdict == "FAIL"
        table.append((name, "how many times faster", limit, f"{ratio:.1f}x", verdict))
    for r in budgets.get("ratios", []):
        of, to = results.get(r["of"]), results.get(r["to"])
        name = f"{r['of']} / {r['to']}"
        limit = f"≤ {r['max']:g}x" if "max" in r else ""
        if not of or not to or "error" in of or "error" in to:
            table.append((name, r["what"], limit, "not run", "FAIL" if "max" in r else ""))
            failed |= "max" in r
            continue
        counter = r.get("counter")
        # Processor time where the machine is shared: a loaded machine stretches wall time.
        time = "cpu_ns" if r.get("processor_time") else "ns"
        a = of["counters"].get(counter) if counter else of[time]
        b = to["counters"].get(counter) if counter else to[time]
        if a is None or not b:
            table.append((name, r["what"], limit, "no " + str(counter), "FAIL" if "max" in r else ""))
            failed |= "max" in r
            continue
        ratio = a / b
        verdict = ("PASS" if ratio <= r["max"] else "FAIL") if "max" in r else ""
        failed |= verdict == "FAIL"
        table.append((name, r["what"], limit, f"{ratio:.2f}x", verdict))
    for e in budgets.get("elsewhere", []):
        table.append((e["name"], e["what"], "", e["figure"], ""))
    return table, failed


def markdown(table):
    lines = ["| Benchmark | What it measures | Budget | Latest (median) | |", "|---|---|---|---|---|"]
    lines += [f"| {n} | {w} | {l} | {f} | {v} |" for n, w, l, f, v in table]
    return "\n".join(lines)


def plain(table):
    widths = [max(len(row[i]) for row in table) for i in range(5)]
    widths[1] = min(widths[1], 60)
    out = []
    for n, w, l, f, v in table:
        out.append(f"{n:<{widths[0]}}  {l:<{widths[2]}}  {f:<{widths[3]}}  {v}")
    return "\n".join(out)


def rewrite_readme(path, table, context):
    text = open(path, encoding="utf-8").read()
    start, end = text.find(TABLE_START), text.find(TABLE_END)
    if start < 0 or end < 0:
        sys.exit(f"{path}: the budget table markers are missing")
    block = f"{TABLE_START}\n{context}\n\n{markdown(table)}\n"
    open(path, "w", encoding="utf-8").write(text[:start] + block + text[end:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runs", nargs="+", help="Google Benchmark JSON outputs (one per benchmark program)")
    parser.add_argument("--budgets", default="bench/budgets.json")
    parser.add_argument("--readme", help="rewrite the table in this README")
    args = parser.parse_args()
    runs = [json.load(open(r, encoding="utf-8")) for r in args.runs]
    run = {"context": runs[0].get("context", {}), "benchmarks": [b for r in runs for b in r.get("benchmarks", [])]}
    budgets = json.load(open(args.budgets, encoding="utf-8"))
    table, failed = rows(budgets, medians(run))
    print(plain(table))
    if args.readme:
        ctx = run.get("context", {})
        load = ", ".join(f"{x:.1f}" for x in ctx.get("load_avg", []))
        context = (f"Run of {ctx.get('date', '?')} on {ctx.get('num_cpus', '?')} CPUs "
                   f"(load average {load or '?'}), release build.")
        rewrite_readme(args.readme, table, context)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
