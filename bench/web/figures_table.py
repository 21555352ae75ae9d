"""The browser benchmarks' report: a Markdown table of figures, each with its target, and the
exit status that tells a missed target (3, as the desktop benchmark) from a failed measurement.
"""


def print_figures(heading, rows, missed):
    """Prints rows of (figure, value, target) under heading, then what was missed; returns the
    benchmark's exit status."""
    width = max(len(heading), *(len(r[0]) for r in rows))
    print(f"| {heading.ljust(width)} | value | target |")
    print(f"| {'-' * width} | ---: | --- |")
    for figure, value, target in rows:
        print(f"| {figure.ljust(width)} | {value} | {target} |")
    if missed:
        print("missed: " + "; ".join(missed))
    return 3 if missed else 0
