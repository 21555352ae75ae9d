"""Lighthouse's audit of the built page, served on this machine (127.0.0.1) as a static host
serves it: its mobile profile (a mid-range phone on slow 4G, simulated) and its desktop
profile, each run in Debian's Chromium. Prints the four scores and the metrics behind the
performance score for both; exits 3 when a target is missed, 1 when Lighthouse could not
measure.

Usage: /usr/bin/python3 bench/web/lighthouse_bench.py SITE_DIR LIGHTHOUSE_CLI [--runs 1]
  LIGHTHOUSE_CLI: the lighthouse command that scripts/web-npm.sh installed
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "web"))
import serve  # noqa: E402
from figures_table import print_figures  # noqa: E402

CATEGORIES = ["performance", "accessibility", "best-practices", "seo"]
# The targets: a phone's page at least 95, a computer's 100, and nothing short elsewhere.
TARGETS = {("mobile", "performance"): 95}
METRICS = [("first-contentful-paint", "FCP (ms)"), ("largest-contentful-paint", "LCP (ms)"),
           ("total-blocking-time", "TBT (ms)"), ("cumulative-layout-shift", "CLS"),
           ("speed-index", "SI (ms)")]


def audit(lighthouse, url, profile, folder):
    """One Lighthouse run of url in profile ("mobile" or "desktop"); its report (a dict)."""
    report = os.path.join(folder, f"{profile}.json")
    command = [lighthouse, url, "--quiet", "--output=json", f"--output-path={report}",
               f"--only-categories={','.join(CATEGORIES)}",
               # Chromium runs as root here, without a display.
               "--chrome-flags=--headless=new --no-sandbox"]
    if profile == "desktop":
        command.append("--preset=desktop")
    environment = dict(os.environ, CHROME_PATH="/usr/bin/chromium")
    subprocess.run(command, check=True, env=environment, timeout=300,
                   stdout=subprocess.DEVNULL)
    with open(report, encoding="utf-8") as file:
        return json.load(file)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("lighthouse")
    parser.add_argument("--runs", type=int, default=1)
    arguments = parser.parse_args()

    server, _ = serve.start_server(arguments.site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    rows = []
    missed = []
    try:
        with tempfile.TemporaryDirectory(prefix="quillmoor-lighthouse-") as folder:
            for profile in ["mobile", "desktop"]:
                # The profiles' runs in turns would share nothing: each is a fresh Chromium.
                reports = [audit(arguments.lighthouse, url, profile, folder)
                           for _ in range(arguments.runs)]
                errors = [r["runtimeError"]["message"] for r in reports if r.get("runtimeError")]
                if errors:
                    print(f"Lighthouse could not audit the page ({profile}): {errors[0]}",
                          file=sys.stderr)
                    return 1
                for category in CATEGORIES:
                    score = statistics.median(
                        round(100 * r["categories"][category]["score"]) for r in reports)
                    target = TARGETS.get((profile, category), 100)
                    rows.append((f"{profile}: {category} score", f"{score:.0f}", f"≥ {target}"))
                    if score < target:
                        missed.append(f"{profile} {category}")
                for audit_id, name in METRICS:
                    value = statistics.median(r["audits"][audit_id]["numericValue"]
                                              for r in reports)
                    shown = f"{value:.3f}" if audit_id == "cumulative-layout-shift" else \
                        f"{value:.0f}"
                    rows.append((f"{profile}: {name}", shown, ""))
                # What it found short, in its own words: the audits that cost points.
                for audit_id, found in reports[0]["audits"].items():
                    if found.get("score") is not None and found["score"] < 0.9 and \
                            found.get("scoreDisplayMode") in ("binary", "numeric", "metricSavings"):
                        rows.append((f"{profile}: short: {audit_id}",
                                     found.get("displayValue", "") or f"{found['score']:.2f}", ""))
    finally:
        server.shutdown()

    return print_figures(f"Lighthouse, median of {arguments.runs}", rows, missed)


if __name__ == "__main__":
    sys.exit(main())
