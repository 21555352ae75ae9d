"""The browser suite: the packed web game served from 127.0.0.1 and played in headless
Chromium as a person would, its canvas compared pixel for pixel with frames composed from
the six images. Its driver is suite.py; its cases are the files of its areas (suite.AREAS:
fit_cases.py, page_state_cases.py, ...). Prints PASS or FAIL per case and a closing
"web: N passed, N failed" line; exits non-zero when a case fails.

Usage: /usr/bin/python3 tests/web/run_tests.py --site DIR --frame-check TOOL --images DIR
           --artifacts DIR [CASE...]
"""

import sys

import suite

if __name__ == "__main__":
    sys.exit(suite.main())
