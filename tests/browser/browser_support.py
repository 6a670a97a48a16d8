"""What the browser tests of krvmap's page share: Debian's chromium driven
headless by its chromedriver through selenium, the real programs run on
worlds in temporary folders, krvmap's PNG pictures decoded, and the
printout read back field by field as its formats lay it out.

The browser starts with a new empty profile and every background service
off, so that nothing but the page itself asks for anything.
"""

import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import zlib

SKIPPED = 77  # what ctest takes for a skipped test (SKIP_RETURN_CODE)


def chromium_path():
    """Debian's chromium, or None where there is none."""
    for name in ('chromium', 'chromium-browser'):
        found = shutil.which(name)
        if found:
            return found
    return None


class Browser:
    """One headless chromium for many checks, with its console and network logs."""

    def __init__(self, width=1280, height=900):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service

        # chromedriver and chromium find each other at "localhost": where
        # that name does not resolve (a bare debootstrap root has no
        # /etc/hosts), the driver would only time out after half a minute,
        # saying that it cannot connect.
        try:
            socket.getaddrinfo('localhost', None)
        except socket.gaierror as error:
            raise RuntimeError('the name "localhost" does not resolve here (' + str(error) +
                               '), and chromedriver reaches chromium by it: '
                               '/etc/hosts needs the line "127.0.0.1 localhost"') from None
        self.profile = tempfile.mkdtemp(prefix='krvmap-chromium-')
        options = Options()
        options.binary_location = chromium_path()
        flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--force-device-scale-factor=1', '--hide-scrollbars', f'--window-size={width},{height}',
                 f'--user-data-dir={self.profile}']
        # Chromium's sandbox refuses to run as root (CI's user); elsewhere it stays on.
        if os.geteuid() == 0:
            flags.append('--no-sandbox')
        for flag in flags:
            options.add_argument(flag)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
        driver = shutil.which('chromedriver') or '/usr/bin/chromedriver'
        self.driver = webdriver.Chrome(service=Service(driver), options=options)
        self.driver.set_script_timeout(120)
        # The window's inside exactly as wide and high as asked, whatever the
        # browser's frame takes, so that a page lays out the same everywhere.
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                                    {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
        # The browser's own first page asks for its parts: what the pages
        # under test ask for is logged only after it has gone.
        self.driver.get('about:blank')
        self.logs()

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def open(self, path, fragment=''):
        """Opens a page file and waits for its map; returns what it logged on the way:
        (console entries, URLs requested)."""
        self.logs()  # what came before belongs to another page
        url = 'file://' + os.path.abspath(path) + fragment
        self.driver.get(url)
        self.wait_for("document.documentElement.dataset.firstMap !== undefined")
        return self.logs()

    def wait_for(self, condition, seconds=20):
        from selenium.webdriver.support.ui import WebDriverWait
        WebDriverWait(self.driver, seconds).until(lambda d: d.execute_script(f'return {condition};'))

    def logs(self):
        """The console's entries and the URLs of every request since the last
        call, but those of the browser's own pages (chrome://, such as the
        new tab page it may still be loading when it starts)."""
        console = self.driver.get_log('browser')
        requests = []
        for entry in self.driver.get_log('performance'):
            message = json.loads(entry['message'])['message']
            if message['method'] != 'Network.requestWillBeSent':
                continue
            params = message['params']
            if params.get('documentURL', '').startswith('chrome://'):
                continue
            requests.append(params['request']['url'])
        return console, requests

    def run(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def next_frame(self):
        """Waits until the page has drawn what it scheduled."""
        self.driver.execute_async_script(
            'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));')


# ----- the programs and their worlds -----

class Programs:
    def __init__(self, krvcre, krvprt, krvmap):
        self.krvcre = krvcre
        self.krvprt = krvprt
        self.krvmap = krvmap

    def run(self, program, arguments, folder, keys=b''):
        done = subprocess.run([program, *arguments], input=keys, cwd=folder, capture_output=True, timeout=120)
        if done.returncode != 0:
            raise AssertionError(f'{os.path.basename(program)} {" ".join(arguments)} ended with {done.returncode}: '
                                 f'{done.stderr.decode("latin-1")}')
        return done.stdout

    def printout(self, folder, keys):
        return self.run(self.krvprt, [], folder, keys)

    def page(self, folder, keys, name, *options):
        path = os.path.join(folder, name)
        self.run(self.krvmap, ['-o', path, *options], folder, keys)
        return path

    def picture(self, folder, keys, z, name, *options):
        path = os.path.join(folder, name)
        self.run(self.krvmap, ['-z', str(z), '-o', path, *options], folder, keys)
        return decode_png(open(path, 'rb').read())


def world_4242(worlds, into):
    os.makedirs(os.path.join(into, 'DATA'), exist_ok=True)
    for name in ('krvnat', 'krvsect', 'krvship'):
        shutil.copy(os.path.join(worlds, 'w4242', name), os.path.join(into, 'DATA', name))
    return into


# The eight countries of w4242 and the keys that choose each, its password included.
KEYS_4242 = [b'0', b'1', b'2;wX\r', b'3', b"4'glT\r", b'5', b'6gv8\r', b'7T|]p"\r']
KEYS_777 = b'0tide5\n'


def world_777(programs, into):
    os.makedirs(into, exist_ok=True)
    programs.run(programs.krvcre, ['777'], into, b'Highland\nWarden\ntide5\n')
    return into


# ----- PNG pictures -----

def decode_png(data):
    """An 8-bit RGB picture without interlace, as krvmap writes it: (width,
    height, rows of bytes, the "Kravon map" chunk's fields)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    at = 8
    idat = b''
    width = height = 0
    place = {}
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert (depth, colour, interlace) == (8, 2, 0), 'not 8-bit RGB without interlace'
        elif kind == b'IDAT':
            idat += body
        elif kind == b'tEXt' and body.startswith(b'Kravon map\0'):
            for word in body[len(b'Kravon map\0'):].decode().split():
                key, value = word.split('=')
                place[key] = int(value) if re.fullmatch(r'-?\d+', value) else value
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 0 or (kind == 2 and not any(line)):
            # As it is, or the row above again: most rows of a map.
            rows.append(bytes(line) if kind == 0 else rows[-1])
            previous = line if kind == 0 else previous
            continue
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up = previous[i]
            corner = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows, place


def png_cell_colours(picture):
    """The colour at the centre of each cell of the picture's map, by cell (row * 88 + column)."""
    _, _, rows, place = picture
    z = place['z']
    colours = []
    for cell in range(88 * 88):
        x = place['x'] + (cell % 88) * z + z // 2
        y = place['y'] + (cell // 88) * z + z // 2
        colours.append(tuple(rows[y][x * 3:x * 3 + 3]))
    return colours


# ----- the printout, field by field -----

# A census line's fields and their widths, as the census formats them:
# "%3d,%-3d" "%c" seven characters "  %c" "%4d%%" "%4d" "%5d" "%4d" then the
# seven stocks "%5d%4d%5d%5d%4d%5d%4d"; then the production "%4d" or "  $",
# and the mark "-*-" or nothing.
CENSUS_WIDTHS = [7, 1, 7, 3, 5, 4, 5, 4, 5, 4, 5, 5, 4, 5, 4]

SHIP_LINE = re.compile(r'^ *(\d+)  (.{11}) (.{3},.{3})   (.) (.) (.{4}%)(.{4})  (.{4}) (.{4})   (.{4}) (.{4}) (.{4}) (.{4})  (.*)$',
                       re.S)


def printout_map(printout, country):
    """The 88 rows of the printout's map, 88 characters each."""
    lines = printout.split(b'\n')
    heading = f'Printout for player # {country}'.encode()
    start = next(i for i, line in enumerate(lines) if line.endswith(heading))
    return [line[4:4 + 88].decode('latin-1') for line in lines[start + 3:start + 3 + 88]]


def printout_census(printout):
    """The census's lines, each as its fields without the blanks that pad them."""
    lines = printout.split(b'\n')
    start = next(i for i, line in enumerate(lines) if line.startswith(b'Census Report: Country #'))
    rows = []
    for line in lines[start + 2:]:
        if re.fullmatch(rb'  \d+ sectors?\s?', line):
            break
        text = line.decode('latin-1')
        fields = []
        at = 0
        for width in CENSUS_WIDTHS:
            fields.append(text[at:at + width].strip(' '))
            at += width
        rest = text[at:]
        mark = '-*-' if rest.endswith('-*-') else ''
        fields += [rest[:len(rest) - len(mark)].strip(' '), mark]
        rows.append(fields)
    return rows


def printout_ships(printout):
    """The ship report's lines as their fields, or None for "You have no ships."."""
    lines = printout.split(b'\n')
    start = next(i for i, line in enumerate(lines) if line.startswith(b'Ship Report: Country #'))
    if lines[start + 1] == b'You have no ships.':
        return None
    rows = []
    for line in lines[start + 2:]:
        if re.fullmatch(rb'\d+ ship\(s\)', line):
            break
        match = SHIP_LINE.match(line.decode('latin-1'))
        assert match, f'not a ship line: {line!r}'
        rows.append([field.strip(' ') for field in match.groups()])
    return rows


def shown_text(raw):
    """Bytes of a data file as a terminal that shows UTF-8 gets them from the
    printout: each control byte as "?", every other byte the Latin-1 letter."""
    return ''.join('?' if b < 0x20 or b == 0x7F or 0x80 <= b <= 0x9F else chr(b) for b in raw)
