#!/usr/bin/env python3
"""How long chromium takes from the start of loading krvmap's page to its
first drawn map: the page's own mark (data-first-map, performance.now() in
the frame after the map was first drawn, counted from the navigation's
start), over RUNS fresh loads in one headless chromium; the median and the
range.  A figure for bench/run.sh, not a test.

    page_first_map.py PAGE [RUNS]
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'browser'))
from browser_support import SKIPPED, Browser, chromium_path  # noqa: E402


def main():
    page = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    if chromium_path() is None:
        print('no chromium here: no figure')
        return SKIPPED
    times = []
    with Browser() as browser:
        for _ in range(runs):
            browser.driver.get('about:blank')
            browser.open(page)
            times.append(float(browser.run('return document.documentElement.dataset.firstMap')))
    print(f'chromium, from the start of loading to the first drawn map: median {statistics.median(times):.1f} ms '
          f'(from {min(times):.1f} to {max(times):.1f} ms, {runs} loads)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
