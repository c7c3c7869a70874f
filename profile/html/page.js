// The page of a scan: the plot the library wrote (embedded SVG), the molecule of the selected
// point, the table of points. Everything it shows comes from the JSON block "scan-data"
// (README.md beside this file describes it); every text from it goes in through
// textContent, never as markup.
(function () {
  'use strict';

  var body = document.body;
  var data;
  try {
    data = JSON.parse(document.getElementById('scan-data').textContent);
  } catch (e) {
    console.error('The page holds no readable scan data: ' + e.message);
    return;
  }
  var points = data.points || [];
  var columns = data.columns || [];
  var grid = data.grid || null;
  // A grid's lowest path, as indices into points; the buttons and play follow it.
  var path = grid && grid.path ? grid.path : [];
  var sequence = path.length > 1 ? path : points.map(function (p, i) { return i; });
  // A planned scan's interpolated geometries have no energies: no plot, no energy columns.
  var energies = points.some(function (p) { return p.energy !== null; });
  var frames = readXyz(data.path_xyz || '');
  var bondCache = [];
  var current = -1;
  var timer = null;
  var byNumber = {};
  points.forEach(function (p, i) { byNumber[String(p.number)] = i; });

  // Lines of the scanned coordinates: colours apart from the plot's blue, red and green.
  var palette = ['#9467bd', '#ff7f0e', '#8c564b', '#e377c2', '#17becf', '#7f7f7f', '#bcbd22'];

  function element(id) { return document.getElementById(id); }

  function readXyz(text) {
    var lines = text.split('\n');
    var out = [];
    var at = 0;
    while (at < lines.length) {
      var n = parseInt(lines[at], 10);
      if (!(n >= 0) || at + 2 + n > lines.length) break;
      var symbols = new Array(n);
      var xyz = new Float64Array(3 * n);
      for (var k = 0; k < n; ++k) {
        var words = lines[at + 2 + k].trim().split(/\s+/);
        symbols[k] = words[0];
        xyz[3 * k] = parseFloat(words[1]);
        xyz[3 * k + 1] = parseFloat(words[2]);
        xyz[3 * k + 2] = parseFloat(words[3]);
      }
      out.push({ symbols: symbols, xyz: xyz, text: lines.slice(at, at + 2 + n).join('\n') + '\n' });
      at += 2 + n;
    }
    return out;
  }

  // Bonds as the library finds them: within `factor` times the sum of the covalent radii.
  // Atoms are swept in order of x so that only neighbours along x are measured.
  function bondsOf(f) {
    if (bondCache[f]) return bondCache[f];
    var frame = frames[f];
    var n = frame.symbols.length;
    var radii = (data.bonds && data.bonds.radii) || {};
    var factor = (data.bonds && data.bonds.factor) || 0;
    var r = new Float64Array(n);
    var largest = 0;
    for (var i = 0; i < n; ++i) {
      r[i] = radii[frame.symbols[i]] || 0;
      if (r[i] > largest) largest = r[i];
    }
    var reach = 2 * factor * largest;
    var order = [];
    for (i = 0; i < n; ++i) order.push(i);
    var p = frame.xyz;
    order.sort(function (a, b) { return p[3 * a] - p[3 * b]; });
    var bonds = [];
    for (i = 0; i < n; ++i) bonds.push([]);
    for (var s = 0; s < n; ++s) {
      var a = order[s];
      if (r[a] <= 0) continue;
      for (var t = s + 1; t < n; ++t) {
        var b = order[t];
        var dx = p[3 * b] - p[3 * a];
        if (dx >= reach) break;
        if (r[b] <= 0) continue;
        var dy = p[3 * b + 1] - p[3 * a + 1];
        var dz = p[3 * b + 2] - p[3 * a + 2];
        var limit = factor * (r[a] + r[b]);
        if (dx * dx + dy * dy + dz * dz <= limit * limit) {
          bonds[a].push(b);
          bonds[b].push(a);
        }
      }
    }
    bondCache[f] = bonds;
    return bonds;
  }

  function position(frame, atom) {
    var k = 3 * (atom - 1);
    return { x: frame.xyz[k], y: frame.xyz[k + 1], z: frame.xyz[k + 2] };
  }

  function middle(a, b) {
    return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, z: (a.z + b.z) / 2 };
  }

  function unitOf(column) { return column.kind === 'bond' ? ' \u00c5' : '\u00b0'; }

  function valueText(point, c) {
    if (point.text && point.text.values) return point.text.values[c];
    var v = point.values[c];
    return v === null || v === undefined ? '-' : v.toFixed(3);
  }

  // What is drawn for each scanned coordinate at a point: the atoms it joins, in order, and
  // its label.
  function measuresOf(point, frame) {
    var out = [];
    columns.forEach(function (column, c) {
      var atoms = column.atoms || [];
      if (atoms.length < 2) return;
      for (var k = 0; k < atoms.length; ++k) {
        if (atoms[k] < 1 || atoms[k] > frame.symbols.length) return;
      }
      var places = atoms.map(function (a) { return position(frame, a); });
      var at = atoms.length === 2 ? middle(places[0], places[1])
        : atoms.length === 3 ? places[1] : middle(places[1], places[2]);
      var value = valueText(point, c);
      out.push({
        places: places,
        at: at,
        color: palette[c % palette.length],
        label: value + (column.kind === 'bond' ? ' \u00c5' : '\u00b0'),
        text: column.name + ' = ' + value + unitOf(column)
      });
    });
    return out;
  }

  // The molecule: 3Dmol.js where WebGL works, else a flat drawing on a 2D canvas.
  // null without WebGL; else whether it is drawn in software (SwiftShader, llvmpipe), where
  // antialiasing makes every frame take a quarter of a second instead of a few milliseconds.
  function webgl() {
    try {
      var probe = document.createElement('canvas');
      var gl = window.WebGLRenderingContext &&
               (probe.getContext('webgl2') || probe.getContext('webgl'));
      if (!gl) return null;
      var info = gl.getExtension('WEBGL_debug_renderer_info');
      var renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return { software: /swiftshader|llvmpipe|softpipe|software/i.test(renderer) };
    } catch (e) {
      return null;
    }
  }

  function elementColor(symbol) {
    var lib = window.$3Dmol;
    var table = lib && lib.elementColors && lib.elementColors.Jmol;
    var c = table ? table[symbol] : undefined;
    if (c === undefined) return '#909090';
    return '#' + ('000000' + c.toString(16)).slice(-6);
  }

  function molViewer(host, software) {
    var lib = window.$3Dmol;
    var viewer = lib.createViewer(host, { backgroundColor: 'white', antialias: !software });
    if (!viewer) return null;
    var zoomed = false;
    // The first, middle and last geometries together, so that the camera need not move
    // while the scan pulls atoms apart.
    function fitAll() {
      var picks = [0, Math.floor((frames.length - 1) / 2), frames.length - 1];
      var atoms = [];
      picks.forEach(function (f) {
        var frame = frames[f];
        for (var i = 0; i < frame.symbols.length; ++i) {
          atoms.push({ elem: frame.symbols[i], x: frame.xyz[3 * i], y: frame.xyz[3 * i + 1],
                       z: frame.xyz[3 * i + 2] });
        }
      });
      var model = viewer.addModel();
      model.addAtoms(atoms);
      viewer.zoomTo({ model: model });
      viewer.removeModel(model);
      // A little off the axes (a scan often runs along one) and a little closer than the
      // fit, which leaves room for the whole bounding sphere.
      viewer.rotate(25, 'y');
      viewer.rotate(-20, 'x');
      viewer.zoom(1.25);
    }
    return {
      kind: 'webgl',
      draw: function (frame, bonds, measures) {
        viewer.removeAllModels();
        if (!zoomed) {
          fitAll();
          zoomed = true;
        }
        viewer.removeAllShapes();
        viewer.removeAllLabels();
        var atoms = frame.symbols.map(function (symbol, i) {
          return {
            elem: symbol, x: frame.xyz[3 * i], y: frame.xyz[3 * i + 1], z: frame.xyz[3 * i + 2],
            index: i, serial: i + 1, bonds: bonds[i],
            bondOrder: bonds[i].map(function () { return 1; })
          };
        });
        viewer.addModel().addAtoms(atoms);
        viewer.setStyle({}, { stick: { radius: 0.12 }, sphere: { scale: 0.22 } });
        measures.forEach(function (m) {
          for (var k = 0; k + 1 < m.places.length; ++k) {
            viewer.addCylinder({ start: m.places[k], end: m.places[k + 1], radius: 0.035,
                                 color: m.color, dashed: true, dashLength: 0.18, gapLength: 0.12 });
          }
          viewer.addLabel(m.label, { position: m.at, fontColor: m.color, fontSize: 13,
                                     backgroundColor: 'white', backgroundOpacity: 0.85,
                                     borderColor: m.color, borderThickness: 1, inFront: true });
        });
        viewer.render();
      },
      clear: function () {
        viewer.removeAllModels();
        viewer.removeAllShapes();
        viewer.removeAllLabels();
        viewer.render();
      },
      resize: function () { viewer.resize(); viewer.render(); }
    };
  }

  function flatViewer(host) {
    var canvas = document.createElement('canvas');
    host.appendChild(canvas);
    var context = canvas.getContext('2d');
    if (!context) return null;
    // Turned a little off the axes, so that atoms in a line with the view do not hide
    // each other.
    var turn = { a: 0.5, b: 0.35 };
    var last = null;
    var fit = null;
    function rotate(p, c) {
      var x = p.x - c.x, y = p.y - c.y, z = p.z - c.z;
      var ca = Math.cos(turn.a), sa = Math.sin(turn.a), cb = Math.cos(turn.b), sb = Math.sin(turn.b);
      var x1 = ca * x + sa * z, z1 = -sa * x + ca * z;
      return { x: x1, y: cb * y - sb * z1, z: sb * y + cb * z1 };
    }
    var viewer = {
      kind: 'canvas',
      draw: function (frame, bonds, measures) {
        last = { frame: frame, bonds: bonds, measures: measures };
        var w = host.clientWidth || 480, h = host.clientHeight || 420;
        var ratio = window.devicePixelRatio || 1;
        canvas.width = Math.round(w * ratio);
        canvas.height = Math.round(h * ratio);
        canvas.style.width = w + 'px';
        canvas.style.height = h + 'px';
        context.setTransform(ratio, 0, 0, ratio, 0, 0);
        context.fillStyle = '#ffffff';
        context.fillRect(0, 0, w, h);
        var n = frame.symbols.length;
        if (!fit) {
          var c = { x: 0, y: 0, z: 0 };
          for (var i = 0; i < n; ++i) {
            c.x += frame.xyz[3 * i] / n; c.y += frame.xyz[3 * i + 1] / n; c.z += frame.xyz[3 * i + 2] / n;
          }
          var span = 1;
          for (i = 0; i < n; ++i) {
            var dx = frame.xyz[3 * i] - c.x, dy = frame.xyz[3 * i + 1] - c.y, dz = frame.xyz[3 * i + 2] - c.z;
            span = Math.max(span, Math.sqrt(dx * dx + dy * dy + dz * dz));
          }
          fit = { centre: c, scale: 0.42 * Math.min(w, h) / (span + 1) };
        }
        var s = fit.scale;
        var screen = function (p) {
          var q = rotate(p, fit.centre);
          return { x: w / 2 + s * q.x, y: h / 2 - s * q.y, z: q.z };
        };
        var at = [];
        for (i = 0; i < n; ++i) at.push(screen(position(frame, i + 1)));
        bonds.forEach(function (list, a) {
          list.forEach(function (b) {
            if (b < a) return;
            var m = { x: (at[a].x + at[b].x) / 2, y: (at[a].y + at[b].y) / 2 };
            // An outline under the two halves keeps a bond to hydrogen (white) in sight.
            context.lineWidth = 5;
            context.strokeStyle = '#555555';
            context.beginPath(); context.moveTo(at[a].x, at[a].y); context.lineTo(at[b].x, at[b].y); context.stroke();
            context.lineWidth = 3;
            context.strokeStyle = elementColor(frame.symbols[a]);
            context.beginPath(); context.moveTo(at[a].x, at[a].y); context.lineTo(m.x, m.y); context.stroke();
            context.strokeStyle = elementColor(frame.symbols[b]);
            context.beginPath(); context.moveTo(m.x, m.y); context.lineTo(at[b].x, at[b].y); context.stroke();
          });
        });
        var order = at.map(function (p, k) { return k; }).sort(function (a, b) { return at[a].z - at[b].z; });
        var radii = (data.bonds && data.bonds.radii) || {};
        order.forEach(function (k) {
          context.beginPath();
          context.arc(at[k].x, at[k].y, Math.max(3, 0.35 * s * (radii[frame.symbols[k]] || 0.7)), 0, 2 * Math.PI);
          context.fillStyle = elementColor(frame.symbols[k]);
          context.fill();
          context.lineWidth = 1;
          context.strokeStyle = '#555555';
          context.stroke();
        });
        context.font = '13px "DejaVu Sans", Arial, sans-serif';
        context.textAlign = 'center';
        measures.forEach(function (m) {
          var ps = m.places.map(screen);
          context.setLineDash([5, 4]);
          context.lineWidth = 2;
          context.strokeStyle = m.color;
          context.beginPath();
          context.moveTo(ps[0].x, ps[0].y);
          for (var k = 1; k < ps.length; ++k) context.lineTo(ps[k].x, ps[k].y);
          context.stroke();
          context.setLineDash([]);
          var t = screen(m.at);
          var width = context.measureText(m.label).width + 8;
          context.fillStyle = 'rgba(255,255,255,0.85)';
          context.fillRect(t.x - width / 2, t.y - 20, width, 18);
          context.fillStyle = m.color;
          context.fillText(m.label, t.x, t.y - 6);
        });
      },
      clear: function () {
        last = null;
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.fillStyle = '#ffffff';
        context.fillRect(0, 0, canvas.width, canvas.height);
      },
      resize: function () { if (last) viewer.draw(last.frame, last.bonds, last.measures); }
    };
    var drag = null;
    canvas.addEventListener('pointerdown', function (e) {
      drag = { x: e.clientX, y: e.clientY };
      canvas.setPointerCapture(e.pointerId);
    });
    canvas.addEventListener('pointermove', function (e) {
      if (!drag) return;
      turn.a += (e.clientX - drag.x) * 0.01;
      turn.b += (e.clientY - drag.y) * 0.01;
      drag = { x: e.clientX, y: e.clientY };
      viewer.resize();
    });
    canvas.addEventListener('pointerup', function () { drag = null; });
    return viewer;
  }

  var host = element('viewer');
  var note = element('viewer-note');
  var viewer = null;
  if (frames.length > 0) {
    var gl = window.$3Dmol ? webgl() : null;
    if (gl) {
      try {
        viewer = molViewer(host, gl.software);
      } catch (e) {
        viewer = null;
      }
    }
    if (!viewer) {
      host.textContent = '';
      viewer = flatViewer(host);
      note.textContent = 'WebGL is not available here: the molecule is drawn flat (drag to turn it).';
      note.hidden = false;
    }
  } else {
    note.textContent = 'The file holds no geometries to show.';
    note.hidden = false;
  }
  body.setAttribute('data-viewer', viewer ? viewer.kind : 'none');

  // The plot: the library's SVG. A profile's point marks (circle.point) are the points with a
  // relative energy, in order; a grid's map has one rect per cell in g.cells, row by row
  // (cell (i, j) at i * columns + j), empty cells included.
  var svg = element('plot').querySelector('svg');
  var markOf = [];
  // Which way a grid's places count on its map: +1 where i grows to the right and j upwards.
  var onMap = { right: 1, up: 1 };
  var cellAt = {};
  if (grid) {
    points.forEach(function (p, i) {
      if (p.cell) cellAt[p.cell[0] + ',' + p.cell[1]] = i;
    });
  }
  if (svg) {
    var owners = [];
    if (grid) {
      var gridRows = grid.shape[0], gridCols = grid.shape[1];
      for (var c = 0; c < gridRows * gridCols; ++c) {
        var owner = cellAt[Math.floor(c / gridCols) + ',' + (c % gridCols)];
        owners.push(owner === undefined ? null : owner);
      }
    } else {
      points.forEach(function (p, i) { if (p.relative !== null) owners.push(i); });
    }
    var found = svg.querySelectorAll(grid ? 'g.cells > rect' : 'circle.point');
    if (found.length !== owners.length) {
      console.error('The plot has ' + found.length + ' marks for ' + owners.length +
                    (grid ? ' cells' : ' points'));
    } else {
      owners.forEach(function (i, k) {
        if (i === null) return;
        markOf[i] = found[k];
        found[k].classList.add(grid ? 'cell' : 'point');
        found[k].addEventListener('click', function () { stop(); select(i); });
      });
      // An axis is drawn by its values, which may fall as the scan goes on: the arrow keys
      // follow the map as drawn, whichever way its places count.
      if (grid) {
        var corner = function (k, name) { return parseFloat(found[k].getAttribute(name)); };
        if (grid.shape[0] > 1 && corner(grid.shape[1], 'x') < corner(0, 'x')) onMap.right = -1;
        if (grid.shape[1] > 1 && corner(1, 'y') > corner(0, 'y')) onMap.up = -1;
      }
    }
  }
  // The selected point's mark: a ring round a profile's point, an outline round a grid's cell.
  var ring = null;
  if (svg) {
    ring = document.createElementNS('http://www.w3.org/2000/svg', grid ? 'rect' : 'circle');
    ring.setAttribute('class', 'selected-mark');
    if (!grid) ring.setAttribute('r', '7');
    ring.setAttribute('fill', 'none');
    ring.setAttribute('stroke', '#ff7f0e');
    ring.setAttribute('stroke-width', grid ? '3' : '2.5');
    ring.setAttribute('visibility', 'hidden');
    svg.appendChild(ring);
  }

  function placeRing(mark) {
    if (!grid) {
      ring.setAttribute('cx', mark.getAttribute('cx'));
      ring.setAttribute('cy', mark.getAttribute('cy'));
      return;
    }
    ['x', 'y', 'width', 'height'].forEach(function (name) {
      ring.setAttribute(name, mark.getAttribute(name));
    });
  }

  // The table below the plot.
  var heading = element('heading');
  function th(text, title) {
    var cell = document.createElement('th');
    cell.textContent = text;
    if (title) cell.title = title;
    heading.appendChild(cell);
  }
  th('point');
  if (grid) { th('i'); th('j'); }
  columns.forEach(function (column) {
    th(column.name + ' (' + unitOf(column).trim() + ')', column.axis || column.name);
  });
  // A column that says nothing at any point is left out: the energies of a planned scan, the
  // convergence of a trajectory that does not say.
  var converged = points.some(function (p) { return p.converged !== '-'; });
  if (energies) {
    th('energy (Hartree)');
    th('relative (kcal/mol)');
  }
  if (converged) th('converged');
  var onPath = {};
  path.forEach(function (i) { onPath[i] = true; });
  var rows = [];
  var tbody = element('rows');
  points.forEach(function (p, i) {
    var row = document.createElement('tr');
    var cells = [String(p.number)];
    if (grid) cells.push(p.cell ? String(p.cell[0] + 1) : '-', p.cell ? String(p.cell[1] + 1) : '-');
    columns.forEach(function (column, c) { cells.push(valueText(p, c)); });
    if (energies) {
      cells.push(p.text ? p.text.energy : (p.energy === null ? '-' : p.energy.toFixed(8)));
      cells.push(p.text ? p.text.relative : (p.relative === null ? '-' : p.relative.toFixed(2)));
    }
    if (converged) cells.push(p.converged);
    cells.forEach(function (text) {
      var cell = document.createElement('td');
      cell.textContent = text;
      row.appendChild(cell);
    });
    if (grid) {
      if (i === grid.saddle) row.classList.add('saddle');
      if (onPath[i]) row.classList.add('on-path');
    } else if (i === data.ts_guess) {
      row.classList.add('ts');
    }
    if (energies && p.relative === null) row.classList.add('no-energy');
    row.addEventListener('click', function () { stop(); select(i); });
    tbody.appendChild(row);
    rows.push(row);
  });

  (data.warnings || []).forEach(function (text) {
    var item = document.createElement('li');
    item.textContent = text;
    element('warnings').appendChild(item);
  });

  function select(i) {
    if (i < 0 || i >= points.length) return;
    // The row comes into sight when the user moves, not at load, where the plot and the
    // molecule at the top are what the page opens on.
    var moved = current >= 0;
    if (moved) rows[current].classList.remove('selected');
    current = i;
    var point = points[i];
    rows[i].classList.add('selected');
    if (moved && timer === null) rows[i].scrollIntoView({ block: 'nearest' });
    if (ring) {
      var mark = markOf[i];
      if (mark) {
        placeRing(mark);
        ring.setAttribute('visibility', 'visible');
      } else {
        ring.setAttribute('visibility', 'hidden');
      }
    }
    var where = 'point ' + point.number;
    if (grid) {
      if (point.cell) where += ' (' + (point.cell[0] + 1) + ', ' + (point.cell[1] + 1) + ')';
      var k = path.indexOf(i);
      if (k >= 0) where += ', ' + (k + 1) + ' of ' + path.length + ' on the path';
    } else {
      where += ' (' + (i + 1) + ' of ' + points.length + ')';
    }
    element('where').textContent = where;
    var list = element('measures');
    list.textContent = '';
    var f = point.frame;
    var blank = element('no-geometry');
    if (viewer && f !== null && f !== undefined && f < frames.length) {
      var measures = measuresOf(point, frames[f]);
      measures.forEach(function (m) {
        var item = document.createElement('li');
        var swatch = document.createElement('span');
        swatch.className = 'swatch';
        swatch.style.background = m.color;
        item.appendChild(swatch);
        item.appendChild(document.createTextNode(m.text));
        list.appendChild(item);
      });
      viewer.draw(frames[f], bondsOf(f), measures);
      blank.hidden = true;
    } else if (viewer) {
      // No molecule of another point may stand in for this one's.
      viewer.clear();
      blank.textContent = 'Point ' + point.number + ' has no geometry in the file.';
      blank.hidden = false;
    }
    try {
      history.replaceState(null, '', '#point=' + point.number);
    } catch (e) {
      // A page shown from a string (an iframe's srcdoc) has no address to change.
    }
    body.setAttribute('data-point', String(point.number));
    if (body.getAttribute('data-ready') !== '1') {
      body.setAttribute('data-ready-at', String(Math.round(performance.now())));
    }
    body.setAttribute('data-ready', '1');
  }

  function requested() {
    var match = /^#point=(-?\d+)$/.exec(window.location.hash);
    if (!match) return null;
    var i = byNumber[String(parseInt(match[1], 10))];
    return i === undefined ? null : i;
  }

  // Along the sequence the buttons and play follow: a grid's lowest path, else every point.
  // From a point off the path, forwards goes to its start and backwards to its end.
  function along(by) {
    if (points.length === 0) return;
    var k = sequence.indexOf(current);
    if (k < 0) {
      select(sequence[by > 0 ? 0 : sequence.length - 1]);
      return;
    }
    select(sequence[Math.min(sequence.length - 1, Math.max(0, k + by))]);
  }

  // On a grid, to the nearest cell that has a point, `di` places along the first coordinate
  // and `dj` along the second. Nothing past the edge.
  function across(di, dj) {
    var here = points[current].cell;
    for (var i = here[0] + di, j = here[1] + dj;
         i >= 0 && j >= 0 && i < grid.shape[0] && j < grid.shape[1]; i += di, j += dj) {
      var there = cellAt[i + ',' + j];
      if (there !== undefined) {
        select(there);
        return;
      }
    }
  }

  function stop() {
    if (timer !== null) {
      clearInterval(timer);
      timer = null;
    }
    element('play').textContent = 'Play';
  }

  function atEnd() { return current === sequence[sequence.length - 1]; }

  function play() {
    if (timer !== null) {
      stop();
      return;
    }
    if (atEnd() || sequence.indexOf(current) < 0) select(sequence[0]);
    element('play').textContent = 'Pause';
    timer = setInterval(function () {
      along(1);
      if (atEnd()) stop();
    }, 400);
  }

  element('previous').addEventListener('click', function () { stop(); along(-1); });
  element('next').addEventListener('click', function () { stop(); along(1); });
  element('play').addEventListener('click', play);
  var save = element('save');
  // What --xyz writes: every point's geometry, or of a grid the path's, frame by frame.
  var saved = data.path_xyz || '';
  if (grid) {
    saved = path.map(function (i) {
      var f = points[i].frame;
      return f === null || f === undefined || f >= frames.length ? '' : frames[f].text;
    }).join('');
    save.title = 'Save the geometries along the lowest path as one multi-frame XYZ file';
  }
  if (!saved) {
    save.disabled = true;
    if (grid) save.title = 'No path with a geometry to save';
  } else {
    save.addEventListener('click', function () {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([saved], { type: 'chemical/x-xyz' }));
      link.download = data.path_name || 'path.xyz';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 0);
    });
  }

  var arrows = {
    ArrowLeft: [-onMap.right, 0], ArrowRight: [onMap.right, 0],
    ArrowDown: [0, -onMap.up], ArrowUp: [0, onMap.up]
  };
  document.addEventListener('keydown', function (e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    var tag = e.target && e.target.tagName ? e.target.tagName.toLowerCase() : '';
    if (tag === 'input' || tag === 'textarea' || tag === 'select') return;
    var move = arrows[e.key];
    if (move && grid && current >= 0 && points[current].cell) {
      stop();
      across(move[0], move[1]);
      e.preventDefault();
    } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      // Along the scan; on a grid, from a point off it.
      stop();
      if (points.length > 0) {
        select(Math.min(points.length - 1, Math.max(0, current + (e.key === 'ArrowLeft' ? -1 : 1))));
      }
      e.preventDefault();
    } else if (e.key === 'Home' || e.key === 'End') {
      stop();
      if (sequence.length > 0) select(sequence[e.key === 'Home' ? 0 : sequence.length - 1]);
      e.preventDefault();
    }
  });
  window.addEventListener('hashchange', function () {
    var i = requested();
    if (i !== null && i !== current) select(i);
  });
  window.addEventListener('resize', function () { if (viewer) viewer.resize(); });

  if (points.length === 0) {
    element('where').textContent = 'no points';
    body.setAttribute('data-ready', '1');
  } else {
    var first = requested();
    if (first === null) first = 0;
    select(first);
  }
})();
