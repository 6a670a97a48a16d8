// krvmap's page: what one country sees, to explore in a browser.
//
// Everything comes from the data krvmap wrote into the page (the element
// #world-data): the printout's map, the owners the country may know, the
// census and the ship report, each field as the printout prints it.  This
// script only shows them.  Text from the data is only ever put into the page
// as text (textContent, canvas text), never as markup.
//
// The map is the printout's frame: 88 x 88 cells, relative columns and rows
// -43 ... 44, the origin in the centre.  The world is a torus, so the view
// wraps at every edge.  The view's state (its centre, zoom, layer, pinned
// sector, ships shown) is kept in the address's "#...", so that a link opens
// the same view:
//
//   #x=12&y=-4&z=8&layer=designation&pin=12,-4
//
// Where the view lies is also on the map's canvas, for anyone who reads the
// canvas: data-zoom is the pixels a sector, and data-left and data-top the
// world pixel at the canvas's top left corner, counted from the frame's top
// left at that zoom (the frame's column c begins at c x zoom).
'use strict';
(() => {
  const data = JSON.parse(document.getElementById('world-data').textContent);
  const side = 88;  // columns and rows of the world, and of the frame
  const centre = 43;  // the frame's column and row of the origin
  // A sector is 1 to 32 pixels; the wheel and the keys step through these.
  const smallest = 1;
  const largest = 32;
  const zoomSteps = [1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 28, 32];
  const rulerWidth = 32;
  const rulerHeight = 18;

  const byId = (id) => document.getElementById(id);
  const mod = (a, n) => ((a % n) + n) % n;
  // A relative coordinate folded into the frame, -43 ... 44.
  const folded = (v) => mod(v + centre, side) - centre;
  const cellAt = (column, row) => mod(row, side) * side + mod(column, side);
  const placeText = (cell) => `${(cell % side) - centre},${Math.floor(cell / side) - centre}`;

  // ----- the data -----

  // A field's texts come in runs: "text" once, "text~n" n times, runs
  // separated by commas.
  function fromRuns(text, count) {
    const values = [];
    if (count === 0) return values;
    for (const run of text.split(',')) {
      const at = run.lastIndexOf('~');
      if (at < 0) {
        values.push(run);
        continue;
      }
      const value = run.slice(0, at);
      for (let n = Number(run.slice(at + 1)); n > 0; n--) values.push(value);
    }
    return values;
  }

  const designations = new Map();
  for (const [letter, name, colour] of data.designations) designations.set(letter, { name, colour });

  // The census: one row for each sector it lists, in its order (the map's).
  const listed = fromRuns(data.census.listed, side * side);
  const censusCells = [];
  const censusRowOfCell = new Int32Array(side * side).fill(-1);
  listed.forEach((mark, cell) => {
    if (mark === '1') {
      censusRowOfCell[cell] = censusCells.length;
      censusCells.push(cell);
    }
  });
  const censusHeadings = ['sect', ...data.census.fields.map(([heading]) => heading)];
  const censusColumns = data.census.fields.map(([, runs]) => fromRuns(runs, censusCells.length));
  const censusRows = censusCells.map((cell, row) => [placeText(cell), ...censusColumns.map((column) => column[row])]);
  const censusField = (heading) => censusHeadings.indexOf(heading);

  const shipHeadings = data.ships.fields;
  const shipRows = data.ships.rows;
  const shipPlace = shipHeadings.indexOf('loc');
  const shipFleet = shipHeadings.indexOf('fleet');
  const shipNumber = shipHeadings.indexOf('No.');
  const shipType = shipHeadings.indexOf('type');
  const shipCells = shipRows.map((row) => {
    const [x, y] = row[shipPlace].split(',').map(Number);
    return cellAt(x + centre, y + centre);
  });

  const countryText = (n) => (data.names[n] === null ? `${n}` : `${n}: ${data.names[n]}`);

  // ----- layers and colours -----

  const scaleLayers = [
    ['eff', 'efficiency'], ['min', 'mineral'], ['gold', 'gold'], ['prod', 'production'],
    ['mob', 'mobility'], ['civ', 'civilians'], ['mil', 'military'],
  ];
  const layers = [['designation', 'designation'], ['owners', 'owners'], ...scaleLayers];
  // A colour scale of even steps in lightness, dark to light.
  const ramp = [[68, 1, 84], [59, 82, 139], [33, 145, 140], [94, 201, 98], [253, 231, 37]];
  const hiddenColour = '#8c8c8c';
  const hex = (rgb) => `#${rgb.map((v) => Math.round(v).toString(16).padStart(2, '0')).join('')}`;
  const rgbOf = (colour) => [1, 3, 5].map((at) => parseInt(colour.slice(at, at + 2), 16));
  function rampColour(t) {
    const at = Math.min(ramp.length - 1.000001, Math.max(0, t) * (ramp.length - 1));
    const low = ramp[Math.floor(at)];
    const high = ramp[Math.floor(at) + 1];
    const f = at - Math.floor(at);
    return hex(low.map((v, i) => v + (high[i] - v) * f));
  }
  // A cell outside the census on a scale layer: its map colour, faded.
  const faded = (colour) => hex(rgbOf(colour).map((v) => v * 0.3 + 255 * 0.7));

  function mapColour(cell) {
    const letter = data.map[cell];
    if (letter === ' ') return data.unseen;
    if (letter === '?') return data.unknown;
    return designations.get(letter).colour;
  }
  const ownerOf = (cell) => (data.owner[cell] === '-' ? -1 : Number(data.owner[cell]));

  // A scale layer's values and where each lies on the scale: by its rank
  // among the values the census has, so that one large stock does not turn
  // every other sector dark.  The legend gives the lowest and the highest,
  // as the census prints them.
  function scaleOf(key) {
    const column = censusField(key);
    const values = censusRows.map((row) => (row[column] === '$' ? null : parseInt(row[column], 10)));
    const distinct = [...new Set(values.filter((v) => v !== null))].sort((a, b) => a - b);
    const place = new Map(distinct.map((v, i) => [v, distinct.length > 1 ? i / (distinct.length - 1) : 0.5]));
    const textOf = (v) => censusRows[values.indexOf(v)][column];
    const lowText = distinct.length ? textOf(distinct[0]) : '';
    const highText = distinct.length ? textOf(distinct[distinct.length - 1]) : '';
    return { values, place, lowText, highText };
  }
  const scales = new Map();
  const scale = (key) => {
    if (!scales.has(key)) scales.set(key, scaleOf(key));
    return scales.get(key);
  };

  // ----- the view -----

  const canvas = byId('map');
  const context = canvas.getContext('2d');
  const columnsRuler = byId('columns');
  const rowsRuler = byId('rows');
  const view = {
    z: 8,
    layer: data.owners ? 'owners' : 'designation',
    pinned: -1,
    ships: true,
    chosenShip: -1,
    hover: -1,
    width: 0,
    height: 0,
    // The world pixel at the canvas's top left corner, from the frame's top
    // left, at this zoom.
    left: 0,
    top: 0,
  };

  function availableSize() {
    const area = byId('map-area');
    const padding = 8;
    return [Math.max(1, area.clientWidth - padding - rulerWidth), Math.max(1, area.clientHeight - padding - rulerHeight)];
  }

  const zoomWithin = (z) => Math.max(smallest, Math.min(largest, Math.round(z)));

  function fittingZoom() {
    const [width, height] = availableSize();
    return zoomWithin(Math.floor(Math.min(width, height) / side));
  }

  function sizeCanvas(target, width, height) {
    const ratio = window.devicePixelRatio || 1;
    const pixelWidth = Math.round(width * ratio);
    const pixelHeight = Math.round(height * ratio);
    if (target.width !== pixelWidth || target.height !== pixelHeight) {
      target.width = pixelWidth;
      target.height = pixelHeight;
    }
    target.style.width = `${width}px`;
    target.style.height = `${height}px`;
    const drawing = target.getContext('2d');
    drawing.setTransform(ratio, 0, 0, ratio, 0, 0);
    return drawing;
  }

  // The canvas is never wider or higher than the world: the whole map
  // shows once, and panning turns the torus under it.
  function layOut() {
    const [width, height] = availableSize();
    view.width = Math.min(width, side * view.z);
    view.height = Math.min(height, side * view.z);
    sizeCanvas(canvas, view.width, view.height);
    sizeCanvas(columnsRuler, view.width, rulerHeight);
    sizeCanvas(rowsRuler, rulerWidth, view.height);
  }

  // The cell under a point of the canvas.
  function cellUnder(x, y) {
    return cellAt(Math.floor((view.left + x) / view.z), Math.floor((view.top + y) / view.z));
  }

  // The squares of one cell: its colour, or a ring in its owner's colour
  // around it, as the PNG draws it: t = max(1, z / 8) pixels of ring, as
  // many of the dark edge where the square has room for it (z > 4t), and
  // the colour inside.  At 1 and 2 pixels the whole square is the ring.
  function fillCell(x, y, z, colour, owner) {
    if (owner < 0) {
      context.fillStyle = colour;
      context.fillRect(x, y, z, z);
      return;
    }
    const t = Math.max(1, Math.floor(z / 8));
    const edge = z > 4 * t ? t : 0;
    context.fillStyle = data.countries[owner];
    context.fillRect(x, y, z, z);
    if (edge > 0) {
      context.fillStyle = data.edge;
      context.fillRect(x + t, y + t, z - 2 * t, z - 2 * t);
    }
    const inside = z - 2 * (t + edge);
    if (inside > 0) {
      context.fillStyle = colour;
      context.fillRect(x + t + edge, y + t + edge, inside, inside);
    }
  }

  // What a cell looks like on the current layer, and what the legend needs for it.
  function cellLook(cell, seen) {
    const owner = ownerOf(cell);
    const letter = data.map[cell];
    if (view.layer === 'designation' || view.layer === 'owners') {
      seen.letters.add(letter);
      if (owner >= 0) seen.owners.add(owner);
      if (view.layer === 'owners') return [owner >= 0 ? data.countries[owner] : mapColour(cell), -1];
      return [mapColour(cell), owner];
    }
    const layerScale = scale(view.layer);
    const row = censusRowOfCell[cell];
    if (row < 0) {
      seen.outside = true;
      return [faded(mapColour(cell)), -1];
    }
    const value = layerScale.values[row];
    if (value === null) {
      seen.hidden = true;
      return [hiddenColour, -1];
    }
    seen.scaled = true;
    return [rampColour(layerScale.place.get(value)), -1];
  }

  // The screen place of a cell's top left corner, the first of its copies
  // on the canvas.
  function screenOf(cell) {
    const worldPixels = side * view.z;
    return [mod((cell % side) * view.z - view.left, worldPixels), mod(Math.floor(cell / side) * view.z - view.top, worldPixels)];
  }

  // A ring around a cell, just outside it, so that the cell itself keeps
  // its colour: the pinned sector's dark and light, the pointer's light.
  function ringAround(cell, colours) {
    const [x, y] = screenOf(cell);
    context.lineWidth = 1;
    colours.forEach((colour, i) => {
      context.strokeStyle = colour;
      context.strokeRect(x - 0.5 - i, y - 0.5 - i, view.z + 1 + 2 * i, view.z + 1 + 2 * i);
    });
  }

  function drawShips(seen) {
    const z = view.z;
    const radius = Math.max(2, z * 0.38);
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.font = `bold ${Math.round(z * 0.45)}px sans-serif`;
    shipCells.forEach((cell, i) => {
      const [x, y] = screenOf(cell);
      if (x >= view.width || y >= view.height) return;
      seen.ships = true;
      context.beginPath();
      context.arc(x + z / 2, y + z / 2, radius, 0, 2 * Math.PI);
      context.fillStyle = '#ffffff';
      context.fill();
      context.lineWidth = i === view.chosenShip ? 3 : Math.max(1, z / 12);
      context.strokeStyle = i === view.chosenShip ? '#e00000' : '#000000';
      context.stroke();
      if (z >= 12) {
        context.fillStyle = '#000000';
        context.fillText(shipRows[i][shipFleet], x + z / 2, y + z / 2 + 0.5);
      }
    });
  }

  // Every 10th column and row labelled when a sector is small, every 5th,
  // 2nd or every one as it grows; the labels are the folded relative
  // coordinates, so they follow the view round the world.
  function drawRulers() {
    const z = view.z;
    const step = [1, 2, 5, 10, 20, 40].find((s) => s * z >= 30);
    const across = columnsRuler.getContext('2d');
    const down = rowsRuler.getContext('2d');
    for (const [drawing, width, height] of [[across, view.width, rulerHeight], [down, rulerWidth, view.height]]) {
      drawing.clearRect(0, 0, width, height);
      drawing.fillStyle = '#000000';
      drawing.font = '11px sans-serif';
    }
    across.textAlign = 'center';
    across.textBaseline = 'top';
    for (const [x, middle] of labelled(view.left, view.width, step)) {
      across.fillRect(Math.floor(middle), rulerHeight - 4, 1, 4);
      across.fillText(String(x), middle, 2);
    }
    down.textAlign = 'right';
    down.textBaseline = 'middle';
    for (const [y, middle] of labelled(view.top, view.height, step)) {
      down.fillRect(rulerWidth - 4, Math.floor(middle), 4, 1);
      down.fillText(String(y), rulerWidth - 6, middle);
    }
  }

  // Along one side of the canvas, from the world pixel `from` on for `length`
  // pixels: each cell whose folded coordinate is a multiple of step, as that
  // coordinate and the middle of the cell on the canvas.
  function labelled(from, length, step) {
    const z = view.z;
    const first = Math.floor(from / z);
    const labels = [];
    for (let i = 0; (first + i) * z - from < length; i++) {
      const coordinate = folded(first + i - centre);
      if (coordinate % step === 0) labels.push([coordinate, (first + i) * z - from + z / 2]);
    }
    return labels;
  }

  function draw() {
    const z = view.z;
    const worldPixels = side * z;
    view.left = mod(Math.round(view.left), worldPixels);
    view.top = mod(Math.round(view.top), worldPixels);
    canvas.dataset.left = view.left;
    canvas.dataset.top = view.top;
    canvas.dataset.zoom = z;
    const seen = { letters: new Set(), owners: new Set(), outside: false, hidden: false, scaled: false, ships: false };
    const firstColumn = Math.floor(view.left / z);
    const firstRow = Math.floor(view.top / z);
    for (let j = 0; (firstRow + j) * z - view.top < view.height; j++) {
      const y = (firstRow + j) * z - view.top;
      for (let i = 0; (firstColumn + i) * z - view.left < view.width; i++) {
        const x = (firstColumn + i) * z - view.left;
        const cell = cellAt(firstColumn + i, firstRow + j);
        const [colour, owner] = cellLook(cell, seen);
        fillCell(x, y, z, colour, owner);
      }
    }
    if (view.ships) drawShips(seen);
    if (view.hover >= 0 && view.hover !== view.pinned) ringAround(view.hover, ['#ffffff']);
    if (view.pinned >= 0) ringAround(view.pinned, ['#ffffff', '#ff2020', '#ff2020', '#000000']);
    drawRulers();
    showLegend(seen);
    byId('zoom-shown').textContent = `${z} px`;
  }

  // ----- the legend: what is on screen -----

  let legendShown = '';
  function legendEntries(seen) {
    const entries = [];
    if (view.layer === 'designation' || view.layer === 'owners') {
      for (const [letter, { name, colour }] of designations) {
        if (seen.letters.has(letter)) entries.push(['swatch', colour, `${name} (${letter})`]);
      }
      if (seen.letters.has('?')) entries.push(['swatch', data.unknown, 'unknown (?)']);
      if (seen.letters.has(' ')) entries.push(['swatch', data.unseen, 'unseen']);
      for (let n = 0; n < data.countries.length; n++) {
        if (seen.owners.has(n)) entries.push(['swatch', data.countries[n], countryText(n)]);
      }
    } else {
      const layerScale = scale(view.layer);
      if (seen.scaled) entries.push(['ramp', '', `${layerScale.lowText} \u2026 ${layerScale.highText}`]);
      if (seen.hidden) entries.push(['swatch', hiddenColour, '$: not shown by the census']);
      if (seen.outside) entries.push(['faded', '', 'not in the census']);
    }
    if (seen.ships) entries.push(['ship', '', 'a ship (its fleet letter from 12 px)']);
    return entries;
  }

  function showLegend(seen) {
    const entries = legendEntries(seen);
    const key = JSON.stringify(entries);
    if (key === legendShown) return;
    legendShown = key;
    const list = byId('legend');
    list.replaceChildren();
    for (const [kind, colour, text] of entries) {
      const item = document.createElement('li');
      const mark = document.createElement(kind === 'ramp' ? 'canvas' : 'span');
      if (kind === 'ramp') {
        mark.className = 'ramp';
        mark.width = 120;
        mark.height = 12;
        const drawing = mark.getContext('2d');
        for (let x = 0; x < 120; x++) {
          drawing.fillStyle = rampColour(x / 119);
          drawing.fillRect(x, 0, 1, 12);
        }
        item.append(text, mark);
        item.style.flexDirection = 'column';
        item.style.alignItems = 'stretch';
      } else {
        mark.className = kind === 'ship' ? 'ship-mark' : 'swatch';
        if (kind === 'swatch') mark.style.background = colour;
        if (kind === 'faded') mark.style.background = faded(data.designations[3][2]);
        item.append(mark, text);
      }
      list.append(item);
    }
  }

  // ----- a sector: under the pointer, and pinned -----

  function describe(cell) {
    const letter = data.map[cell];
    let text = placeText(cell);
    if (letter === ' ') text += '  unseen';
    else if (letter === '?') text += '  unknown (?)';
    else text += `  ${designations.get(letter).name} (${letter})`;
    const owner = ownerOf(cell);
    if (owner >= 0) text += `, country ${countryText(owner)}`;
    return text;
  }

  function showHover(cell) {
    byId('hover-text').textContent = cell < 0 ? '\u00a0' : describe(cell);
  }

  function showPinned() {
    const box = byId('pinned-text');
    box.replaceChildren();
    if (view.pinned < 0) {
      const hint = document.createElement('p');
      hint.textContent = 'Click a sector to pin it.';
      box.append(hint);
      return;
    }
    const title = document.createElement('p');
    title.textContent = describe(view.pinned);
    box.append(title);
    const row = censusRowOfCell[view.pinned];
    const note = document.createElement('p');
    if (row < 0) {
      note.textContent = 'The census does not list this sector.';
      box.append(note);
    } else {
      const table = document.createElement('table');
      censusHeadings.forEach((heading, i) => {
        const line = table.insertRow();
        const name = document.createElement('th');
        name.textContent = heading;
        line.append(name);
        line.insertCell().textContent = censusRows[row][i];
      });
      box.append(table);
    }
    const here = shipRows.filter((_, i) => shipCells[i] === view.pinned);
    for (const ship of here) {
      const line = document.createElement('p');
      line.textContent = `Ship ${ship[shipNumber]}, ${ship[shipType]}, fleet ${ship[shipFleet] || ' '}`;
      box.append(line);
    }
  }

  // ----- changing the view -----

  function setHash() {
    const params = new URLSearchParams();
    const [column, row] = middleCell();
    params.set('x', String(folded(column - centre)));
    params.set('y', String(folded(row - centre)));
    params.set('z', String(view.z));
    params.set('layer', view.layer);
    if (view.pinned >= 0) params.set('pin', placeText(view.pinned));
    if (!view.ships) params.set('ships', '0');
    const hash = `#${params.toString().replace(/%2C/g, ',')}`;
    if (hash === location.hash) return;
    try {
      history.replaceState(null, '', hash);
    } catch (refused) {
      location.replace(hash);
    }
  }

  function refresh() {
    layOut();
    draw();
    setHash();
  }

  // The view's place is the cell at its middle: the cell of the pixel left
  // of and above the canvas's centre, so that a canvas of the whole world
  // at the origin is the printout's frame, -43 on the left.  Centring a
  // cell puts it there, with the cells' edges on the canvas's edges.
  const middlePixel = (size) => Math.floor((size - 1) / 2);
  function middleCell() {
    return [mod(Math.floor((view.left + middlePixel(view.width)) / view.z), side),
      mod(Math.floor((view.top + middlePixel(view.height)) / view.z), side)];
  }
  function centreOn(cell) {
    view.left = ((cell % side) - Math.floor(middlePixel(view.width) / view.z)) * view.z;
    view.top = (Math.floor(cell / side) - Math.floor(middlePixel(view.height) / view.z)) * view.z;
  }

  function pin(cell) {
    view.pinned = cell;
    showPinned();
    chooseRow(censusTable, cell < 0 ? -1 : censusRowOfCell[cell]);
  }

  // Zooms to z, keeping the cell under the canvas point (x, y) where it is.
  function zoomTo(z, x = view.width / 2, y = view.height / 2) {
    if (z === view.z) return;
    const column = (view.left + x) / view.z;
    const row = (view.top + y) / view.z;
    // The canvas grows or shrinks with the zoom, and moves, as it stays in
    // the middle of its area: the point keeps its place on the screen.
    const before = canvas.getBoundingClientRect();
    view.z = z;
    layOut();
    const after = canvas.getBoundingClientRect();
    const [atX, atY] = [x + before.left - after.left, y + before.top - after.top];
    view.left = column * z - atX;
    view.top = row * z - atY;
    draw();
    setHash();
  }

  function zoomStep(direction, x, y) {
    const next = direction > 0 ? zoomSteps.find((z) => z > view.z) : zoomSteps.filter((z) => z < view.z).pop();
    if (next !== undefined) zoomTo(next, x, y);
  }

  function panBy(columns, rows) {
    view.left += columns * view.z;
    view.top += rows * view.z;
    draw();
    setHash();
  }

  // The hash's view, where it gives one; the rest as it is.
  function applyHash() {
    const params = new URLSearchParams(location.hash.slice(1));
    const number = (name) => (params.has(name) && /^-?\d+$/.test(params.get(name)) ? Number(params.get(name)) : null);
    const z = number('z');
    const [column, row] = middleCell();
    if (z !== null) view.z = zoomWithin(z);
    layOut();
    const x = number('x');
    const y = number('y');
    centreOn(x !== null && y !== null ? cellAt(x + centre, y + centre) : cellAt(column, row));
    if (params.has('layer') && layers.some(([key]) => key === params.get('layer'))) view.layer = params.get('layer');
    byId('layer').value = view.layer;
    const pinned = /^(-?\d+),(-?\d+)$/.exec(params.get('pin') || '');
    view.pinned = pinned ? cellAt(Number(pinned[1]) + centre, Number(pinned[2]) + centre) : -1;
    view.ships = params.get('ships') !== '0';
    byId('show-ships').checked = view.ships;
    showPinned();
  }

  // A pointer moves far more often than a screen can show: its redraws
  // wait for the next frame, and come as one.
  let drawWaits = false;
  function drawSoon() {
    if (drawWaits) return;
    drawWaits = true;
    requestAnimationFrame(() => {
      drawWaits = false;
      draw();
    });
  }

  function pointOf(event) {
    const box = canvas.getBoundingClientRect();
    return [event.clientX - box.left, event.clientY - box.top];
  }

  let drag = null;
  canvas.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    canvas.focus();
    const [x, y] = pointOf(event);
    drag = { x, y, left: view.left, top: view.top, moved: false };
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener('pointermove', (event) => {
    const [x, y] = pointOf(event);
    if (drag) {
      if (!drag.moved && Math.abs(x - drag.x) + Math.abs(y - drag.y) > 3) {
        drag.moved = true;
        canvas.classList.add('dragging');
      }
      if (drag.moved) {
        view.left = drag.left - (x - drag.x);
        view.top = drag.top - (y - drag.y);
      }
    }
    const cell = x >= 0 && y >= 0 && x < view.width && y < view.height ? cellUnder(x, y) : -1;
    if (cell !== view.hover || drag) {
      view.hover = cell;
      showHover(cell);
      drawSoon();
    }
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!drag) return;
    const [x, y] = pointOf(event);
    if (!drag.moved) pin(cellUnder(x, y));
    drag = null;
    canvas.classList.remove('dragging');
    draw();
    setHash();
  });
  canvas.addEventListener('pointerleave', () => {
    if (drag) return;
    view.hover = -1;
    showHover(-1);
    drawSoon();
  });
  canvas.addEventListener('wheel', (event) => {
    event.preventDefault();
    if (event.deltaY === 0) return;
    const [x, y] = pointOf(event);
    zoomStep(event.deltaY < 0 ? 1 : -1, x, y);
  }, { passive: false });

  document.addEventListener('keydown', (event) => {
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLSelectElement || event.ctrlKey || event.metaKey || event.altKey) return;
    const step = event.shiftKey ? 10 : 1;
    const moves = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
    if (moves[event.key]) {
      panBy(...moves[event.key]);
    } else if (event.key === '+' || event.key === '=') {
      zoomStep(1);
    } else if (event.key === '-' || event.key === '_' || event.key === '\u2212') {
      zoomStep(-1);
    } else if (event.key === 'Escape' && view.pinned >= 0) {
      pin(-1);
      draw();
      setHash();
    } else {
      return;
    }
    event.preventDefault();
  });

  byId('zoom-in').addEventListener('click', () => zoomStep(1));
  byId('zoom-out').addEventListener('click', () => zoomStep(-1));

  const layerChoice = byId('layer');
  for (const [key, name] of layers) layerChoice.add(new Option(name, key));
  layerChoice.addEventListener('change', () => {
    view.layer = layerChoice.value;
    draw();
    setHash();
  });
  byId('show-ships').addEventListener('change', (event) => {
    view.ships = event.target.checked;
    draw();
    setHash();
  });

  function goTo() {
    const place = /^\s*(-?\d+)\s*,\s*(-?\d+)\s*$/.exec(byId('go-to').value);
    byId('go-to-problem').textContent = place ? '' : 'Give x,y, such as -12,7.';
    if (!place) return;
    const cell = cellAt(Number(place[1]) + centre, Number(place[2]) + centre);
    centreOn(cell);
    pin(cell);
    draw();
    setHash();
  }
  byId('go').addEventListener('click', goTo);
  byId('go-to').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') goTo();
  });

  window.addEventListener('hashchange', () => {
    applyHash();
    refresh();
  });
  window.addEventListener('resize', () => refresh());

  // ----- the census and the ships as tables -----

  // A table of rows of texts, sorted by a click on a heading (again for the
  // other way round): numbers as numbers, "$" after every number, other
  // texts as texts; rows that tie keep their order.  A census of 7,744
  // sectors (or a million ships) is far more than a browser lays out
  // quickly, so only the rows in the table's box and a few around them are
  // in the page, between two spacers as high as the rows above and below;
  // every row is as high as the next (rowHeight, which the style sets too).
  const rowHeight = 20;
  const rowsAround = 15;

  function makeTable(table, headings, rows, sortKeys, onChoose) {
    const box = table.parentElement;
    const head = table.tHead.insertRow();
    const textual = headings.map((_, i) => rows.some((row) => Number.isNaN(parseFloat(row[i])) && row[i] !== '$' && row[i] !== ''));
    const state = { box, table, rows, textual, order: rows.map((_, i) => i), shown: null, keep: () => true, chosen: -1 };
    headings.forEach((heading, i) => {
      const cell = document.createElement('th');
      cell.textContent = heading;
      if (textual[i]) cell.className = 'text';
      // As wide as its longest text, so that the columns stay as they are
      // whichever rows are in the page.
      const widest = rows.reduce((most, row) => Math.max(most, row[i].length), heading.length + 2);
      cell.style.width = `${widest + 1}ch`;
      cell.addEventListener('click', () => {
        const descending = cell.getAttribute('aria-sort') === 'ascending';
        for (const other of head.cells) other.removeAttribute('aria-sort');
        cell.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
        const key = sortKeys[i] || ((row) => row[i]);
        const rank = (v) => (typeof v === 'number' ? [0, v, ''] : v === '$' ? [1, 0, ''] : Number.isNaN(parseFloat(v)) ? [2, 0, v] : [0, parseFloat(v), '']);
        const ranks = rows.map((row, r) => rank(key(row, r)));
        state.order.sort((a, b) => {
          const [ka, kb] = [ranks[a], ranks[b]];
          const c = ka[0] - kb[0] || ka[1] - kb[1] || (ka[2] < kb[2] ? -1 : ka[2] > kb[2] ? 1 : 0);
          return (descending ? -c : c) || a - b;
        });
        showRows(state);
      });
      head.append(cell);
    });
    table.tBodies[0].addEventListener('click', (event) => {
      const line = event.target.closest('tr[data-row]');
      if (line) onChoose(Number(line.dataset.row));
    });
    box.addEventListener('scroll', () => layRows(state));
    showRows(state);
    return state;
  }

  // The rows that pass the table's filter, in its order, from the top.
  function showRows(state) {
    state.shown = state.order.filter((r) => state.keep(state.rows[r]));
    state.box.scrollTop = 0;
    layRows(state);
  }

  function spacer(state, rows) {
    const line = document.createElement('tr');
    line.className = 'spacer';
    const cell = line.insertCell();
    cell.colSpan = state.textual.length;
    cell.style.height = `${rows * rowHeight}px`;
    return line;
  }

  // The rows in the box and around it, into the page.
  function layRows(state) {
    const shown = state.shown;
    const first = Math.max(0, Math.floor(state.box.scrollTop / rowHeight) - rowsAround);
    const last = Math.min(shown.length, first + Math.ceil(state.box.clientHeight / rowHeight) + 2 * rowsAround);
    const lines = [spacer(state, first)];
    for (let at = first; at < last; at++) {
      const r = shown[at];
      const line = document.createElement('tr');
      line.dataset.row = r;
      if (r === state.chosen) line.className = 'chosen';
      state.rows[r].forEach((text, i) => {
        const cell = line.insertCell();
        cell.textContent = text;
        if (state.textual[i]) cell.className = 'text';
      });
      lines.push(line);
    }
    lines.push(spacer(state, shown.length - last));
    state.table.tBodies[0].replaceChildren(...lines);
  }

  // Marks a row as chosen and brings it into the box, where the filter shows it.
  function chooseRow(state, row) {
    if (!state) return;
    state.chosen = row;
    const at = row >= 0 ? state.shown.indexOf(row) : -1;
    const top = at * rowHeight;
    if (at >= 0 && (top < state.box.scrollTop || top + rowHeight > state.box.scrollTop + state.box.clientHeight)) {
      state.box.scrollTop = Math.max(0, top - state.box.clientHeight / 2);
    }
    layRows(state);
  }

  let censusTable = null;
  let shipTable = null;

  function makeTables() {
    // The census's own order is the place's: row by row from the top left.
    censusTable = makeTable(byId('census'), censusHeadings, censusRows, { 0: (row, r) => r }, (row) => {
      const cell = censusCells[row];
      centreOn(cell);
      pin(cell);
      draw();
      setHash();
      canvas.scrollIntoView({ block: 'nearest' });
    });
    if (view.pinned >= 0) chooseRow(censusTable, censusRowOfCell[view.pinned]);

    const filter = byId('census-filter');
    filter.add(new Option('every designation', ''));
    const letters = new Set(censusRows.map((row) => row[censusField('des')]));
    for (const [letter, { name }] of designations) {
      if (letters.has(letter)) filter.add(new Option(`${name} (${letter})`, letter));
    }
    if (letters.has('?')) filter.add(new Option('unknown (?)', '?'));
    const count = () => {
      const shown = censusTable.shown.length;
      byId('census-count').textContent = shown === censusRows.length ? `${censusRows.length} sectors` : `${shown} of ${censusRows.length} sectors`;
    };
    filter.addEventListener('change', () => {
      const column = censusField('des');
      censusTable.keep = (row) => filter.value === '' || row[column] === filter.value;
      showRows(censusTable);
      count();
    });
    count();

    if (data.ships.none) {
      byId('ships-count').textContent = 'You have no ships.';
      byId('ships').hidden = true;
    } else {
      byId('ships-count').textContent = `${shipRows.length} ship(s)`;
      // A ship's place sorts as the census's, row by row.
      shipTable = makeTable(byId('ships'), shipHeadings, shipRows, { [shipPlace]: (row, r) => shipCells[r] }, (row) => {
        view.chosenShip = row;
        chooseRow(shipTable, row);
        centreOn(shipCells[row]);
        draw();
        setHash();
        canvas.scrollIntoView({ block: 'nearest' });
      });
    }
    document.documentElement.dataset.tables = 'ready';
  }

  // ----- the start -----

  const world = data.world === '-' ? '' : `World ${data.world} \u2013 `;
  const title = `${world}Country ${data.country}, ${data.names[data.country]}`;
  document.title = title;
  byId('title').textContent = title;
  view.z = data.zoom > 0 ? zoomWithin(data.zoom) : fittingZoom();
  layOut();
  centreOn(cellAt(centre, centre));
  applyHash();
  refresh();
  requestAnimationFrame(() => {
    document.documentElement.dataset.firstMap = performance.now().toFixed(1);
    setTimeout(makeTables, 0);
  });
})();
