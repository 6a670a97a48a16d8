#!/usr/bin/env python3
"""krvmap's page in a real browser: Debian's chromium, headless, driven by
chromedriver through selenium, on pages that the real krvmap writes of the
eight-country world tests/worlds/w4242 and of the world krvcre 777 makes.

    page_test.py --krvcre B --krvprt B --krvmap B --worlds DIR GROUP [--screenshot FILE]

Each group is one ctest test and one browser session for all its checks:

    country-6   country 6's page of w4242 and the deity's of 777: no console
                error and no request but the file, the canvas against the
                PNG at 1, 8 and 32 pixels, hover and click, a drag across
                the edge, zoom at the pointer, the hash, sorting the census
                and choosing a ship; with --screenshot, country 6's page with
                a sector pinned
    countries   every country's page of w4242 and the deity's of 777 against
                its printout: the map cell for cell, the census row for row,
                the ships line for line
    names       names with every byte from 0x01 to 0xFF, and fleet letters
                likewise, shown as the printout shows them, and nothing in
                them runs

Without chromium the tests are skipped, saying so (status 77).
"""

import argparse
import os
import sys
import tempfile
import time
import traceback

from browser_support import (KEYS_4242, KEYS_777, SKIPPED, Browser, Programs, chromium_path, png_cell_colours,
                             printout_census, printout_map, printout_ships, shown_text, world_4242, world_777)

SIDE = 88

# The names of the designations, by their letters, as the legend names them.
DESIGNATION_NAMES = {
    '.': 'sea', '^': 'mountain', 's': 'sanctuary', '-': 'wilderness', 'c': 'capital', 'u': 'urban area',
    'd': 'defense plant', 'i': 'shell industry', 'm': 'mine', 'g': 'gold mine', 'h': 'harbor', 'w': 'warehouse',
    '*': 'airfield', 'a': 'agribusiness', 't': 'technical center', 'f': 'fortress', 'r': 'research lab',
    '+': 'highway', ')': 'radar station', '!': 'weather station', '#': 'bridge head', '=': 'bridge span',
    'b': 'bank', 'x': 'exchange', 'e': 'enlistment center', 'v': 'excavation site',
}


# The census's headings over its fields, and the two marks by themselves.
CENSUS_HEADINGS = ['sect', '*', 'cmsgpob', 'des', 'eff', 'min', 'gold', 'mob', 'civ', 'mil', 'sh', 'gun', 'pl', 'ore',
                   'bar', 'prod', '-*-']


def place_of(cell):
    return f'{cell % SIDE - 43},{cell // SIDE - 43}'


def shown_designation(letter):
    if letter == ' ':
        return 'unseen'
    if letter == '?':
        return 'unknown (?)'
    return f'{DESIGNATION_NAMES[letter]} ({letter})'


# ----- what the page shows, read in the page -----

GEOMETRY = '''
const map = document.getElementById('map');
const box = map.getBoundingClientRect();
return {left: +map.dataset.left, top: +map.dataset.top, z: +map.dataset.zoom,
        width: map.width, height: map.height, x: box.left, y: box.top};
'''

# The colour at the centre of each cell the canvas shows: [cell, r, g, b].
CELL_COLOURS = '''
const map = document.getElementById('map');
const pixels = map.getContext('2d').getImageData(0, 0, map.width, map.height).data;
const z = +map.dataset.zoom, left = +map.dataset.left, top = +map.dataset.top, world = 88 * z;
const colours = [];
for (let cell = 0; cell < 88 * 88; cell++) {
  const x = ((cell % 88) * z - left % world + world) % world + Math.floor(z / 2);
  const y = (Math.floor(cell / 88) * z - top % world + world) % world + Math.floor(z / 2);
  if (x >= map.width || y >= map.height) continue;
  const at = (y * map.width + x) * 4;
  colours.push([cell, pixels[at], pixels[at + 1], pixels[at + 2]]);
}
return colours;
'''

# The pointer's text over the centre of every cell, the pointer moved there
# as a pointer moves (pointermove events on the canvas).
HOVER_EVERY_CELL = '''
const map = document.getElementById('map');
const box = map.getBoundingClientRect();
const z = +map.dataset.zoom, left = +map.dataset.left, top = +map.dataset.top, world = 88 * z;
const texts = [];
for (let cell = 0; cell < 88 * 88; cell++) {
  const x = ((cell % 88) * z - left % world + world) % world + z / 2;
  const y = (Math.floor(cell / 88) * z - top % world + world) % world + z / 2;
  map.dispatchEvent(new PointerEvent('pointermove', {clientX: box.left + x, clientY: box.top + y, bubbles: true}));
  texts.push(document.getElementById('hover-text').textContent);
}
map.dispatchEvent(new PointerEvent('pointerleave'));
return texts;
'''

# Every row of a table in its order, its box scrolled from the top to the
# bottom as a person scrolls it, since only the rows in and around the box
# are in the page.
TABLE_ROWS = '''
const table = document.querySelector(arguments[0]);
const box = table.parentElement;
const seen = new Set();
const rows = [];
box.scrollTop = 0;
for (let last = -1; ; ) {
  box.dispatchEvent(new Event('scroll'));
  for (const row of table.querySelectorAll('tbody tr[data-row]')) {
    if (seen.has(row.dataset.row)) continue;
    seen.add(row.dataset.row);
    rows.push(Array.from(row.cells, (cell) => cell.textContent));
  }
  if (box.scrollTop === last) break;
  last = box.scrollTop;
  box.scrollTop += Math.max(1, box.clientHeight);
}
box.scrollTop = 0;
box.dispatchEvent(new Event('scroll'));
return rows;
'''

# A table's box scrolled until the row whose first field is arguments[1] is in the page.
SCROLL_TO_ROW = '''
const table = document.querySelector(arguments[0]);
const box = table.parentElement;
const there = () => Array.from(table.querySelectorAll('tbody tr[data-row]')).some((row) => row.cells[0].textContent === arguments[1]);
box.scrollTop = 0;
for (let last = -1; !there() && box.scrollTop !== last; ) {
  last = box.scrollTop;
  box.scrollTop += Math.max(1, box.clientHeight);
  box.dispatchEvent(new Event('scroll'));
}
return there();
'''

LEGEND = '''
return Array.from(document.querySelectorAll('#legend li'), (item) => item.textContent);
'''

PINNED = '''
return Array.from(document.querySelectorAll('#pinned-text tr'), (row) => [row.cells[0].textContent, row.cells[1].textContent]);
'''


class Checks:
    """Runs checks one after the other, says each one's outcome, and counts the failures."""

    def __init__(self):
        self.failed = 0

    def check(self, name, function, *arguments):
        started = time.monotonic()
        try:
            function(*arguments)
            print(f'ok      {time.monotonic() - started:5.1f} s  {name}', flush=True)
        except Exception:  # a failed check is reported and the next one runs
            self.failed += 1
            print(f'FAILED  {time.monotonic() - started:5.1f} s  {name}', flush=True)
            traceback.print_exc(file=sys.stdout)


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def expect_equal(got, wanted, what):
    if got != wanted:
        raise AssertionError(f'{what}:\n  the page: {got!r}\n  expected: {wanted!r}')


def loads_cleanly(browser, page):
    console, requests = browser.open(page)
    file_url = 'file://' + os.path.abspath(page)
    expect_equal(sorted(set(requests)), [file_url], 'requests')
    errors = [entry for entry in console if entry['level'] in ('SEVERE', 'WARNING')]
    expect_equal(errors, [], 'console errors and warnings')


def set_view(browser, fragment):
    """Changes the hash, as a person editing the address would, and waits for the view."""
    browser.run('location.hash = arguments[0];', fragment)
    browser.next_frame()


def canvas_matches_png(browser, picture, z, layer='designation'):
    """At zoom z the pixel at each cell's centre has the PNG's colour there;
    the canvas shows only part of the world at large zooms, so the view is
    moved until every cell has been seen."""
    wanted = png_cell_colours(picture)
    seen = {}
    set_view(browser, f'#x=0&y=0&z={z}&layer={layer}&ships=0')
    g = browser.run(GEOMETRY)
    # Views a canvas apart, less a cell, from the top left corner on.
    across = max(1, g['width'] // z - 1)
    down = max(1, g['height'] // z - 1)
    for y in range(-43 + down // 2, 45 + down, down):
        for x in range(-43 + across // 2, 45 + across, across):
            set_view(browser, f'#x={min(x, 44)}&y={min(y, 44)}&z={z}&layer={layer}&ships=0')
            for cell, red, green, blue in browser.run(CELL_COLOURS):
                seen[cell] = (red, green, blue)
    expect_equal(len(seen), SIDE * SIDE, f'cells seen at {z} pixels')
    wrong = [(place_of(cell), seen[cell], wanted[cell]) for cell in range(SIDE * SIDE) if seen[cell] != wanted[cell]]
    expect_equal(wrong[:5], [], f'cells whose colour differs from the PNG at {z} pixels ({len(wrong)} in all)')


def point_of_cell(browser, cell):
    """Where in the window a cell's centre is."""
    g = browser.run(GEOMETRY)
    world = SIDE * g['z']
    x = ((cell % SIDE) * g['z'] - g['left']) % world + g['z'] // 2
    y = ((cell // SIDE) * g['z'] - g['top']) % world + g['z'] // 2
    expect(x < g['width'] and y < g['height'], f'{place_of(cell)} is not on the canvas')
    return round(g['x'] + x), round(g['y'] + y)


def pointer(browser, *steps):
    """The mouse, as a person moves it: ('move', x, y) to a place in the
    window, ('down',), ('up',)."""
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    actions = ActionBuilder(browser.driver)
    for step in steps:
        if step[0] == 'move':
            actions.pointer_action.move_to_location(step[1], step[2])
        elif step[0] == 'down':
            actions.pointer_action.pointer_down()
        else:
            actions.pointer_action.pointer_up()
    actions.perform()


def move_to(browser, cell):
    x, y = point_of_cell(browser, cell)
    pointer(browser, ('move', x, y))
    return x, y


def click_at(browser, x, y):
    pointer(browser, ('move', x, y), ('down',), ('up',))
    browser.next_frame()


def move_to_canvas_middle(browser):
    """The pointer over the canvas's middle pixel, the view's place."""
    g = browser.run(GEOMETRY)
    pointer(browser, ('move', round(g['x'] + (g['width'] - 1) // 2), round(g['y'] + (g['height'] - 1) // 2)))


def hover_text(browser):
    return browser.run("return document.getElementById('hover-text').textContent")


def cell_of(x, y):
    return (y + 43) * SIDE + (x + 43)


# ----- the groups -----

def country_6(programs, worlds, work, screenshot):
    checks = Checks()
    folder = world_4242(worlds, os.path.join(work, 'w4242'))
    keys = KEYS_4242[6]
    page = programs.page(folder, keys, 'country-6.html')
    printout = programs.printout(folder, keys)
    census = {row[0]: row for row in printout_census(printout)}
    deity_folder = world_777(programs, os.path.join(work, '777'))
    deity_page = programs.page(deity_folder, KEYS_777, 'deity.html')

    with Browser() as browser:
        checks.check('country 6 of w4242: no console error, no request but the file', loads_cleanly, browser, page)
        checks.check('the deity of 777: no console error, no request but the file', loads_cleanly, browser, deity_page)
        for z in (1, 8, 32):
            picture = programs.picture(deity_folder, KEYS_777, z, f'deity-{z}.png')
            checks.check(f'the deity of 777 at {z} pixels: the canvas has the PNG\'s colour at every cell',
                         canvas_matches_png, browser, picture, z)
        browser.open(page)
        for z in (1, 8, 32):
            picture = programs.picture(folder, keys, z, f'country-6-{z}.png')
            checks.check(f'country 6 at {z} pixels: the canvas has the PNG\'s colour at every cell',
                         canvas_matches_png, browser, picture, z)

        owners = programs.picture(folder, keys, 8, 'owners-8.png', '-w')
        checks.check('the owners\' layer at 8 pixels: the canvas has the colour of the -w picture at every cell',
                      canvas_matches_png, browser, owners, 8, 'owners')

        def scale_layer():
            # The census's lowest and highest efficiency, in the colours at the scale's two ends.
            rows = printout_census(printout)
            values = [int(row[4].rstrip('%')) for row in rows]
            set_view(browser, '#x=0&y=0&z=8&layer=eff&ships=0')
            legend = browser.run(LEGEND)
            expect(f'{min(values)}% \u2026 {max(values)}%' in legend, f'the scale\'s legend: {legend!r}')
            expect('not in the census' in legend, f'the legend of the land outside the census: {legend!r}')
            colours = {cell: (r, g, b) for cell, r, g, b in browser.run(CELL_COLOURS)}
            for value, colour in ((min(values), (68, 1, 84)), (max(values), (253, 231, 37))):
                for row in rows:
                    if int(row[4].rstrip('%')) == value:
                        x, y = map(int, row[0].split(','))
                        expect_equal(colours[cell_of(x, y)], colour, f'the colour of {row[0]} at {row[4]}')
            # A hidden production is shown as hidden, not as a value.
            set_view(browser, '#x=0&y=0&z=8&layer=prod&ships=0')
            expect('$: not shown by the census' in browser.run(LEGEND), 'the legend of a hidden production')
        checks.check('a scale layer runs from the census\'s lowest value to its highest', scale_layer)

        def legend_of_the_screen():
            set_view(browser, '#x=0&y=0&z=8&layer=designation')
            whole = browser.run(LEGEND)
            set_view(browser, '#x=-40&y=-40&z=32&layer=designation')
            corner = browser.run(LEGEND)
            expect(len(corner) < len(whole), f'the legend of a corner: {corner!r}, of the whole: {whole!r}')
            shown = set()
            for cell, _, _, _ in browser.run(CELL_COLOURS):
                shown.add(shown_designation(printout_map(printout, 6)[cell // SIDE][cell % SIDE]))
            expect_equal(set(corner) - {'6: 7 Seas', 'a ship (its fleet letter from 12 px)'}, shown,
                         'the legend of the corner: what is on the screen')
        checks.check('the legend lists what is on the screen', legend_of_the_screen)

        def go_to_box():
            box = browser.driver.find_element('id', 'go-to')
            box.clear()
            box.send_keys('13,-3\n')
            expect('x=13&y=-3' in browser.driver.current_url and 'pin=13,-3' in browser.driver.current_url,
                   f'the address after going to 13,-3: {browser.driver.current_url}')
            expect_equal(browser.run(PINNED)[0], ['sect', '13,-3'], 'the pinned sector')
            box.clear()
            box.send_keys('thirteen\n')
            expect_equal(browser.run("return document.getElementById('go-to-problem').textContent"),
                         'Give x,y, such as -12,7.', 'what the box says of a word it cannot take')
            expect('pin=13,-3' in browser.driver.current_url, 'the view after a word the box cannot take')
        checks.check('the box goes to x,y', go_to_box)

        def hover_and_click():
            # A warehouse with stocks times 10, a starred harbour, and sectors of two other kinds.
            for place in ('12,-4', '-3,-5', '11,-43', '39,-42', '-5,-5'):
                x, y = map(int, place.split(','))
                set_view(browser, f'#x={x}&y={y}&z=12&layer=designation')
                at = move_to(browser, cell_of(x, y))
                letter = census[place][3]
                expect_equal(hover_text(browser), f'{place}  {shown_designation(letter)}, country 6: 7 Seas',
                             f'the pointer over {place}')
                click_at(browser, *at)
                expect_equal(browser.run(PINNED), [[heading, value] for heading, value in zip(CENSUS_HEADINGS, census[place])],
                             f'the pinned panel of {place}')
                expect('pin=' + place in browser.driver.current_url, f'the address pins {place}')
            # Land the census does not list: foreign or unseen.
            set_view(browser, '#x=0&y=-43&z=12&layer=designation')
            click_at(browser, *point_of_cell(browser, cell_of(0, -43)))
            text = browser.run("return document.getElementById('pinned-text').textContent")
            expect('The census does not list this sector.' in text, f'the panel of an unlisted sector: {text!r}')
            browser.driver.find_element('id', 'map').send_keys('\ue00c')  # Escape
            expect('pin=' not in browser.driver.current_url, f'the address after Escape: {browser.driver.current_url}')
            text = browser.run("return document.getElementById('pinned-text').textContent")
            expect_equal(text, 'Click a sector to pin it.', 'the panel after Escape')
        checks.check('hover and click show a sector\'s census fields as the printout prints them', hover_and_click)

        def drag_wraps():
            set_view(browser, '#x=0&y=0&z=8&layer=designation&ships=0')
            g = browser.run(GEOMETRY)
            expect_equal((g['width'], g['left']), (SIDE * 8, 0), 'the canvas: the whole world at 8 pixels, -43 first')
            # The first column is -43; a drag 10 cells to the right brings 35 ... 44 in on the left.
            x, y = point_of_cell(browser, cell_of(0, 0))
            pointer(browser, ('move', x, y), ('down',), ('move', x + 40, y), ('move', x + 80, y), ('up',))
            browser.next_frame()
            g = browser.run(GEOMETRY)
            expect_equal(g['left'], (-80) % (SIDE * 8), 'the world pixel at the left edge after the drag')
            pointer(browser, ('move', round(g['x']) + 4, y))
            expect(hover_text(browser).startswith('35,0  '), f'the left edge after the drag: {hover_text(browser)!r}')
            expect('x=-10&y=0' in browser.driver.current_url, f'the address after the drag: {browser.driver.current_url}')
            picture = programs.picture(folder, keys, 8, 'drag-8.png')
            wanted = png_cell_colours(picture)
            for cell, red, green, blue in browser.run(CELL_COLOURS):
                expect_equal((red, green, blue), wanted[cell], f'the colour of {place_of(cell)} after the drag')
        checks.check('a drag across the edge goes on across it', drag_wraps)

        def zoom_keeps_the_cell():
            from selenium.webdriver.common.action_chains import ActionChains
            from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
            for place, steps in (('12,-4', -120), ('-30,25', -120), ('-30,25', 120), ('40,40', -120)):
                set_view(browser, '#x=0&y=0&z=6&layer=designation')
                x, y = map(int, place.split(','))
                at = move_to(browser, cell_of(x, y))
                before = browser.run(GEOMETRY)['z']
                expect(hover_text(browser).startswith(place + '  '), f'the pointer before the zoom: {hover_text(browser)!r}')
                ActionChains(browser.driver).scroll_from_origin(ScrollOrigin.from_viewport(*at), 0, steps).perform()
                browser.next_frame()
                after = browser.run(GEOMETRY)['z']
                expect(after != before, f'the wheel changed nothing ({before} pixels)')
                pointer(browser, ('move', at[0] + 1, at[1]), ('move', *at))
                expect(hover_text(browser).startswith(place + '  '),
                       f'the pointer after zooming {before} -> {after}: {hover_text(browser)!r}')
            canvas = browser.driver.find_element('id', 'map')
            browser.run('arguments[0].focus();', canvas)
            # The arrow keys move the map a sector, across the edge too.
            from selenium.webdriver.common.keys import Keys
            set_view(browser, '#x=-43&y=0&z=8&layer=designation')
            for key, x in ((Keys.ARROW_LEFT, 44), (Keys.ARROW_RIGHT, -43), (Keys.ARROW_RIGHT, -42)):
                canvas.send_keys(key)
                expect(f'x={x}&y=0&' in browser.driver.current_url, f'the address after {key!r}: {browser.driver.current_url}')
            for key, change in (('+', 1), ('-', -1)):
                before = browser.run(GEOMETRY)['z']
                canvas.send_keys(key)
                expect((browser.run(GEOMETRY)['z'] - before) * change > 0, f'the key {key}')
        checks.check('zooming keeps the cell under the pointer; the keys zoom and move the map', zoom_keeps_the_cell)

        def hash_restores():
            url = 'file://' + os.path.abspath(page) + '#x=12&y=-4&z=16&layer=eff&pin=12,-4&ships=0'
            browser.driver.get('about:blank')
            browser.driver.get(url)
            browser.wait_for('document.documentElement.dataset.firstMap !== undefined')
            g = browser.run(GEOMETRY)
            expect_equal(g['z'], 16, 'the zoom')
            expect_equal(browser.run("return document.getElementById('layer').value"), 'eff', 'the layer')
            expect_equal(browser.run("return document.getElementById('show-ships').checked"), False, 'ships shown')
            expect_equal(browser.run(PINNED)[4], ['eff', census['12,-4'][4]], 'the pinned sector')
            move_to_canvas_middle(browser)
            expect(hover_text(browser).startswith('12,-4  '), f'the middle: {hover_text(browser)!r}')
            # What the page writes into the address opens the same view again.
            canvas = browser.driver.find_element('id', 'map')
            browser.run('arguments[0].focus();', canvas)
            canvas.send_keys('+')
            written = browser.driver.current_url
            browser.driver.get('about:blank')
            browser.driver.get(written)
            browser.wait_for('document.documentElement.dataset.firstMap !== undefined')
            expect_equal(browser.run(GEOMETRY)['z'], 20, 'the zoom after + and a reload')
            expect_equal(browser.driver.current_url, written, 'the address after a reload')
        checks.check('the hash restores a view', hash_restores)

        def census_sorts():
            browser.open(page)
            browser.wait_for("document.documentElement.dataset.tables === 'ready'")
            rows = browser.run(TABLE_ROWS, '#census')
            expect_equal(rows, printout_census(printout), 'the census table in its first order')
            heading = browser.driver.find_element('css selector', '#census th:nth-child(5)')
            expect_equal(heading.text, 'eff', 'the fifth heading')
            heading.click()
            ascending = [int(row[4].rstrip('%')) for row in browser.run(TABLE_ROWS, '#census')]
            expect_equal(ascending, sorted(int(row[4].rstrip('%')) for row in printout_census(printout)), 'by eff')
            heading.click()
            descending = [int(row[4].rstrip('%')) for row in browser.run(TABLE_ROWS, '#census')]
            expect_equal(descending, sorted(ascending, reverse=True), 'by eff, the other way')
            browser.driver.find_element('css selector', '#census th:nth-child(4)').click()
            letters = [row[3] for row in browser.run(TABLE_ROWS, '#census')]
            expect_equal(letters, sorted(letters), 'by des')
            from selenium.webdriver.support.ui import Select
            Select(browser.driver.find_element('id', 'census-filter')).select_by_value('w')
            shown = [row[0] for row in browser.run(TABLE_ROWS, '#census')]
            expect_equal(shown, [row[0] for row in printout_census(printout) if row[3] == 'w'], 'the warehouses')
            Select(browser.driver.find_element('id', 'census-filter')).select_by_value('')
            # A row chosen: the map centres on it and pins it.
            expect(browser.run(SCROLL_TO_ROW, '#census', '13,-3'), 'the row of 13,-3 is not in the table')
            row = browser.driver.find_element('xpath', "//table[@id='census']//tr[td[1]='13,-3']/td[2]")
            row.click()
            expect('x=13&y=-3' in browser.driver.current_url and 'pin=13,-3' in browser.driver.current_url,
                   f'the address after choosing 13,-3: {browser.driver.current_url}')
            expect_equal(browser.run(PINNED)[0], ['sect', '13,-3'], 'the pinned sector')
        checks.check('sorting and filtering the census table, and choosing a row', census_sorts)

        def ship_row():
            ships = printout_ships(printout)
            expect_equal(browser.run(TABLE_ROWS, '#ships'), ships, 'the ship table')
            for number, place in ((row[0], row[2]) for row in ships):
                expect(browser.run(SCROLL_TO_ROW, '#ships', number), f'the row of ship {number} is not in the table')
                browser.driver.find_element('xpath', f"//table[@id='ships']//tr[td[1]='{number}']/td[2]").click()
                x, y = place.split(',')
                expect(f'x={x}&y={y}&' in browser.driver.current_url,
                       f'the address after choosing ship {number} at {place}: {browser.driver.current_url}')
                move_to_canvas_middle(browser)
                expect(hover_text(browser).startswith(place + '  '), f'the middle: {hover_text(browser)!r}')
        checks.check('choosing a ship in the table centres the map on it', ship_row)

        if screenshot:
            def take_screenshot():
                browser.driver.get('about:blank')
                browser.open(page, '#pin=12,-4')
                browser.next_frame()
                expect(browser.driver.save_screenshot(screenshot), 'the screenshot was not saved')
            checks.check(f'the screenshot of country 6 with 12,-4 pinned: {screenshot}', take_screenshot)
    return checks.failed


def countries(programs, worlds, work, _screenshot):
    checks = Checks()
    folder = world_4242(worlds, os.path.join(work, 'w4242'))
    deity_folder = world_777(programs, os.path.join(work, '777'))
    cases = [(f'country {p} of w4242', folder, KEYS_4242[p], p) for p in range(8)]
    cases.append(('the deity of 777', deity_folder, KEYS_777, 0))

    with Browser() as browser:
        for name, where, keys, country in cases:
            def holds_the_printout(where=where, keys=keys, country=country):
                page = programs.page(where, keys, f'country-{country}.html')
                printout = programs.printout(where, keys)
                browser.open(page)
                browser.wait_for("document.documentElement.dataset.tables === 'ready'")
                shown_map = printout_map(printout, country)
                hovered = browser.run(HOVER_EVERY_CELL)
                for cell, text in enumerate(hovered):
                    wanted = f'{place_of(cell)}  {shown_designation(shown_map[cell // SIDE][cell % SIDE])}'
                    expect(text == wanted or text.startswith(wanted + ', country '),
                           f'the pointer over {place_of(cell)}: {text!r}, the printout shows {wanted!r}')
                expect_equal(browser.run(TABLE_ROWS, '#census'), printout_census(printout), 'the census')
                ships = printout_ships(printout)
                if ships is None:
                    expect_equal(browser.run("return document.getElementById('ships-count').textContent"),
                                 'You have no ships.', 'the ships')
                else:
                    expect_equal(browser.run(TABLE_ROWS, '#ships'), ships, 'the ships')
            checks.check(f'{name}: the page holds the printout\'s map, census and ships', holds_the_printout)
    return checks.failed


def hostile_world(programs, folder, payloads):
    """The 777 world with countries 0 to 7 named "A" and 18 bytes each of
    payloads (no terminator), each of 1 to 7 owning one sector at the
    deity's origin's row, and ships whose fleet letters are every byte."""
    world_777(programs, folder)
    with open(os.path.join(folder, 'DATA', 'krvnat'), 'r+b') as nations:
        for n, payload in enumerate(payloads):
            nations.seek(n * 142)
            nations.write((b'A' + payload).ljust(19, b'\0')[:19])
            nations.seek(n * 142 + 46)  # status
            nations.write(bytes([2]))
    with open(os.path.join(folder, 'DATA', 'krvnat'), 'rb') as nations:
        record = nations.read(142)
    origin_x = int.from_bytes(record[48:50], 'little', signed=True)
    origin_y = int.from_bytes(record[50:52], 'little', signed=True)
    with open(os.path.join(folder, 'DATA', 'krvsect'), 'r+b') as sectors:
        for n in range(1, 8):
            x = (origin_x + 2 * n) % SIDE
            sectors.seek(((origin_y % SIDE) * SIDE + x) * 32)
            sectors.write(bytes([n, 4]))  # owner n, a capital
    with open(os.path.join(folder, 'DATA', 'krvship'), 'wb') as ships:
        for fleet in range(1, 256):
            ships.write(bytes([0, 6, 100, fleet]) + (origin_x % SIDE).to_bytes(2, 'little') +
                        (origin_y % SIDE).to_bytes(2, 'little') + bytes(14))


def names(programs, _worlds, work, _screenshot):
    checks = Checks()
    every_byte = bytes(range(1, 256))
    # Markup and script among them, whole, where a page that took names for
    # markup would run them.
    hostile = [b'<svg/onload=k=1>', b'</script><b>x</b>', b'"><img src=x>', b"'\\u003c\\\\&amp;<!--"]
    worlds = []
    for part in range(2):
        payloads = [every_byte[(part * 8 + n) * 18:(part * 8 + n + 1) * 18] for n in range(8)]
        payloads = [p if p else hostile[n % len(hostile)] for n, p in enumerate(payloads)]
        worlds.append(payloads)
    worlds.append([hostile[n % len(hostile)][:18] for n in range(8)])
    covered = set(b for payloads in worlds for payload in payloads for b in payload)
    assert covered >= set(every_byte), 'the names do not hold every byte'

    with Browser() as browser:
        for index, payloads in enumerate(worlds):
            folder = os.path.join(work, f'names-{index}')
            hostile_world(programs, folder, payloads)

            def shown_as_the_printout_shows_them(folder=folder, payloads=payloads):
                printout = programs.printout(folder, KEYS_777)
                for payload in payloads:
                    expect(b' of A' + payload + b',' in printout, f'the printout lists {payload!r}')
                page = programs.page(folder, KEYS_777, 'deity.html')
                console, requests = browser.open(page)
                expect_equal([entry for entry in console if entry['level'] == 'SEVERE'], [], 'console errors')
                expect_equal(sorted(set(requests)), ['file://' + os.path.abspath(page)], 'requests')
                title = 'World 777 \u2013 Country 0, A' + shown_text(payloads[0])
                expect_equal(browser.run('return document.title'), title, 'the title')
                expect_equal(browser.run("return document.getElementById('title').textContent"), title, 'the heading')
                legend = browser.run("return Array.from(document.querySelectorAll('#legend li'), (item) => item.textContent)")
                for n in range(1, 8):
                    expect(f'{n}: A{shown_text(payloads[n])}' in legend, f'the legend lists country {n}: {legend!r}')
                # Nothing ran and nothing became markup.
                expect_equal(browser.run('return typeof window.k'), 'undefined', 'what onload would have set')
                expect_equal(browser.run("return document.querySelectorAll('svg, img, b, iframe, object, embed').length"),
                             0, 'elements made of names')
                expect_equal(browser.run("return document.scripts.length"), 2, 'script elements')
                fleets = [row[3] for row in browser.run(TABLE_ROWS, '#ships')]
                expect_equal(fleets, [shown_text(bytes([b])).strip(' ') for b in range(1, 256)], 'the fleet letters')
            checks.check(f'names and fleet letters of world {index + 1}: shown as the printout shows them, '
                         'nothing in them runs', shown_as_the_printout_shows_them)
    return checks.failed


GROUPS = {'country-6': country_6, 'countries': countries, 'names': names}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--krvcre', required=True)
    parser.add_argument('--krvprt', required=True)
    parser.add_argument('--krvmap', required=True)
    parser.add_argument('--worlds', required=True)
    parser.add_argument('--screenshot')
    parser.add_argument('group', choices=sorted(GROUPS))
    arguments = parser.parse_args()
    if chromium_path() is None:
        print('skipped: there is no chromium here (Debian: apt-get install chromium chromium-driver python3-selenium)')
        return SKIPPED
    programs = Programs(arguments.krvcre, arguments.krvprt, arguments.krvmap)
    with tempfile.TemporaryDirectory(prefix='krvmap-page-') as work:
        failed = GROUPS[arguments.group](programs, arguments.worlds, work, arguments.screenshot)
    print(f'{failed} check(s) failed' if failed else 'every check passed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
