// The browser side of the web backend: canvas drawing, Web Audio, pointer input, local storage and the
// device services, called from the C++ side through the functions below.
//
// Drawing works in the game's pixels: origin at the bottom-left of the game's screen, y upwards. The canvas is
// flipped once per frame, so pictures and text flip back locally to stand upright.

var LibraryPaperSoccer = {
  $PS: {
    canvas: null,
    ctx: null,
    screen: {x: 0, y: 0, width: 1, height: 1},
    // Caches, made when the canvas opens: pictures by file or memory key ({image, failed}), tinted pictures by
    // key and colour, text widths by font and text (oldest first), and font metrics by font.
    images: null,
    tints: null,
    widths: null,
    metrics: null,
    audio: null,
    pointerId: null,

    color: function(r, g, b, a) {
      return 'rgba(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ',' + a + ')';
    },
    // `text` as a new UTF-8 string on the C++ side's heap, freed by the caller.
    newString: function(text) {
      var size = lengthBytesUTF8(text) + 1;
      var out = _malloc(size);
      stringToUTF8(text, out, size);
      return out;
    },
    remember: function(map, key, value, limit) {
      if (map.size >= limit) map.delete(map.keys().next().value);
      map.set(key, value);
      return value;
    },

    // ---- pictures ----
    image: function(key, path, bytesPtr, bytesLength) {
      var entry = PS.images.get(key);
      if (entry) return entry.image;
      entry = {image: null, failed: false};
      PS.images.set(key, entry);
      var bytes;
      try {
        bytes = bytesLength > 0 ? HEAPU8.slice(bytesPtr, bytesPtr + bytesLength) : FS.readFile(path);
      } catch (e) {
        console.warn('Picture ' + key + ' could not be read: ' + e);
        entry.failed = true;
        return null;
      }
      var type = /\.svg$/i.test(path) ? 'image/svg+xml' : 'image/png';
      var url = URL.createObjectURL(new Blob([bytes], {type: type}));
      var image = new Image();
      image.onload = function() {
        URL.revokeObjectURL(url);
        entry.uniform = PS.uniformColor(image);
        entry.image = image;
      };
      image.onerror = function() { entry.failed = true; URL.revokeObjectURL(url); console.warn('Picture ' + key + ' does not decode'); };
      image.src = url;
      return null;
    },
    // The colour [r, g, b, a] (0..1) of a small picture whose pixels are all alike, else null: such pictures are
    // drawn as filled rectangles, which costs a fraction of scaling a picture.
    uniformColor: function(image) {
      var w = image.naturalWidth, h = image.naturalHeight;
      if (!(w > 0 && h > 0 && w * h <= 4096)) return null;
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      var t = c.getContext('2d', {willReadFrequently: true});
      t.drawImage(image, 0, 0);
      var d = t.getImageData(0, 0, w, h).data;
      for (var i = 4; i < d.length; ++i) if (d[i] !== d[i % 4]) return null;
      return [d[0] / 255, d[1] / 255, d[2] / 255, d[3] / 255];
    },
    // The picture multiplied by the colour (alpha aside, which the painter applies as a whole).
    tinted: function(key, image, r, g, b) {
      if (r >= 0.999 && g >= 0.999 && b >= 0.999) return image;
      var tintKey = key + '|' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255);
      var hit = PS.tints.get(tintKey);
      if (hit) return hit;
      var c = document.createElement('canvas');
      c.width = image.naturalWidth || image.width;
      c.height = image.naturalHeight || image.height;
      var t = c.getContext('2d');
      t.drawImage(image, 0, 0);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = PS.color(r, g, b, 1);
      t.fillRect(0, 0, c.width, c.height);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(image, 0, 0);
      return PS.remember(PS.tints, tintKey, c, 96);
    },

    // Turns the frame about the rect's centre by `degrees` anticlockwise.
    turn: function(ctx, x, y, w, h, degrees) {
      if (degrees === 0) return;
      var cx = x + w / 2, cy = y + h / 2;
      ctx.translate(cx, cy);
      ctx.rotate(degrees * Math.PI / 180);
      ctx.translate(-cx, -cy);
    },
    // The part of a full turn `amount` covers, clockwise from the top, around the rect's centre.
    pie: function(ctx, x, y, w, h, amount) {
      var cx = x + w / 2, cy = y + h / 2, r = Math.hypot(w, h);
      ctx.beginPath();
      ctx.moveTo(cx, cy);
      ctx.arc(cx, cy, r, Math.PI / 2, Math.PI / 2 - 2 * Math.PI * amount, true);
      ctx.closePath();
    },

    // ---- text ----
    font: function(weight, size) { return (weight ? 'bold ' : '') + size + 'px "Noto Sans", sans-serif'; },
    measure: function(ctx, font, text) {
      var key = font + '\u001f' + text;
      var w = PS.widths.get(key);
      if (w === undefined) {
        ctx.font = font;
        w = PS.remember(PS.widths, key, ctx.measureText(text).width, 4096);
      }
      return w;
    },
    fontMetrics: function(ctx, font, size) {
      var m = PS.metrics.get(font);
      if (m) return m;
      ctx.font = font;
      var t = ctx.measureText('Hg');
      var ascent = t.fontBoundingBoxAscent, descent = t.fontBoundingBoxDescent;
      if (!(ascent > 0)) { ascent = size * 1.07; descent = size * 0.29; }
      m = {ascent: ascent, descent: descent};
      PS.metrics.set(font, m);
      return m;
    },
    // The game marks every other place a line may break with a zero-width space (after the line-breaking rules).
    breakMark: '\u200b',
    wrap: function(ctx, font, paragraph, width) {
      var whole = paragraph.split(PS.breakMark).join('');
      if (width <= 0 || PS.measure(ctx, font, whole) <= width) return [whole];
      var tokens = [], token = '';
      for (var ch of paragraph) {
        if (ch === PS.breakMark) {
          if (token) tokens.push(token);
          token = '';
          continue;
        }
        token += ch;
        if (ch === ' ') { tokens.push(token); token = ''; }
      }
      if (token) tokens.push(token);
      var lines = [], line = '';
      for (var t of tokens) {
        var candidate = line + t;
        if (PS.measure(ctx, font, candidate.trimEnd()) <= width) { line = candidate; continue; }
        if (line.trimEnd()) { lines.push(line.trimEnd()); line = t.trimStart(); } else { line = candidate; }
        // A word wider than the line on its own is cut where it must be.
        while (Array.from(line).length > 1 && PS.measure(ctx, font, line.trimEnd()) > width) {
          var chars = Array.from(line), fit = 1;
          while (fit + 1 < chars.length && PS.measure(ctx, font, chars.slice(0, fit + 1).join('')) <= width) ++fit;
          lines.push(chars.slice(0, fit).join(''));
          line = chars.slice(fit).join('');
        }
      }
      lines.push(line.trimEnd());
      return lines;
    },
    // Whether the first letter of `text` with a direction of its own is of a script written right to left.
    rightToLeft: function(text) {
      var ltr = text.search(/[A-Za-z\u00C0-\u024F\u0370-\u058F\u0900-\u1FFF\u3040-\uFB1C]/);
      var rtl = text.search(/[\u05D0-\u05F4\u0600-\u064A\u066D-\u06EF\u06FA-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/);
      return rtl >= 0 && (ltr < 0 || rtl < ltr);
    },
    layOut: function(ctx, text, weight, size, wrapWidth) {
      var font = PS.font(weight, size);
      var lines = [];
      var rightToLeft = [];  // per line: its paragraph is written right to left
      for (var paragraph of text.split('\n')) {
        paragraph = paragraph.replace(/\r$/, '').replace(/\t/g, ' ').replace(/[\u0000-\u001f]/g, '');
        var rtl = PS.rightToLeft(paragraph);
        for (var l of PS.wrap(ctx, font, paragraph, wrapWidth)) {
          lines.push(l);
          rightToLeft.push(rtl);
        }
      }
      var m = PS.fontMetrics(ctx, font, size);
      var widths = lines.map(function(l) { return PS.measure(ctx, font, l); });
      var width = Math.max.apply(null, widths);
      var skip = m.ascent + m.descent;
      return {font: font, lines: lines, widths: widths, width: width, skip: skip, ascent: m.ascent,
              height: (lines.length - 1) * skip + m.ascent + m.descent, rightToLeft: rightToLeft,
              startsRightToLeft: PS.rightToLeft(text)};
    },

    // ---- audio ----
    // Browsers let a page sound only after a touch or a key: the context is made then. Until then voices
    // remember what they should play, and start from where they would be by now.
    startAudio: function() {
      var a = PS.audio;
      if (!a) return;
      if (!a.context) {
        var Context = window.AudioContext || window.webkitAudioContext;
        a.context = new Context();
        a.master = a.context.createGain();
        a.master.gain.value = a.masterVolume;
        a.master.connect(a.context.destination);
        a.voices.forEach(function(v) { if (v.want) PS.sound(v); });
      } else if (a.context.state !== 'running' && !document.hidden) {
        a.context.resume().catch(function() {});
      }
    },
    now: function() { return performance.now() / 1000; },
    clip: function(path) {
      var a = PS.audio;
      var c = a.clips.get(path);
      if (c) return c;
      c = {buffer: null, failed: false, waiting: []};
      a.clips.set(path, c);
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { c.failed = true; console.warn('Sound ' + path + ' could not be read'); return c; }
      // Decoded apart from the output, so the sounds are ready before the first touch.
      a.decoder.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)).then(function(buffer) {
        c.buffer = buffer;
        var waiting = c.waiting;
        c.waiting = [];
        waiting.forEach(function(f) { f(); });
      }, function() {
        c.failed = true;
        console.warn('Sound ' + path + ' does not decode in this browser; it stays silent');
      });
      return c;
    },
    voice: function(id) {
      var a = PS.audio;
      var v = a.voices.get(id);
      if (!v) {
        v = {gain: null, node: null, generation: 0, volume: 1, pitch: 1, loop: false, want: null};
        a.voices.set(id, v);
      }
      return v;
    },
    silence: function(v) {
      v.generation++;
      if (v.node) {
        try { v.node.stop(); } catch (e) {}
        v.node.disconnect();
        v.node = null;
      }
    },
    // Starts what the voice should play, as far into the clip as the time since it was asked for.
    sound: function(v) {
      var a = PS.audio;
      if (!v.gain) {
        v.gain = a.context.createGain();
        v.gain.connect(a.master);
      }
      v.gain.gain.value = v.volume;
      var want = v.want;
      var generation = v.generation;
      var c = PS.clip(want.path);
      var start = function() {
        if (v.generation !== generation || v.want !== want || !c.buffer) return;
        var at = want.offset + (PS.now() - want.asked) * v.pitch;
        if (v.loop) at = at % c.buffer.duration; else if (at >= c.buffer.duration) return;
        var node = a.context.createBufferSource();
        node.buffer = c.buffer;
        node.loop = v.loop;
        node.playbackRate.value = v.pitch;
        node.connect(v.gain);
        node.start(0, at);
        node.onended = function() { if (v.node === node) { v.node = null; node.disconnect(); } };
        v.node = node;
      };
      if (c.buffer) start(); else if (!c.failed) c.waiting.push(start);
    },
  },

  // ---- the canvas ----
  ps_web_canvas_open__deps: ['$PS'],
  ps_web_canvas_open: function() {
    PS.canvas = Module['canvas'] || document.getElementById('canvas');
    PS.ctx = PS.canvas.getContext('2d', {alpha: false});
    PS.images = new Map();
    PS.tints = new Map();
    PS.widths = new Map();
    PS.metrics = new Map();
  },
  ps_web_canvas_size__deps: ['$PS'],
  // Fits the canvas' pixels to its size on the page; writes the size and the device pixel ratio.
  ps_web_canvas_size: function(out) {
    var c = PS.canvas;
    var ratio = window.devicePixelRatio || 1;
    var rect = c.getBoundingClientRect();
    var w = Math.max(1, Math.round(rect.width * ratio)), h = Math.max(1, Math.round(rect.height * ratio));
    if (c.width !== w) c.width = w;
    if (c.height !== h) c.height = h;
    HEAPF32[out >> 2] = w;
    HEAPF32[(out >> 2) + 1] = h;
    HEAPF32[(out >> 2) + 2] = ratio;
    // Coarse pointers are fingers on phones and tablets, whose screens hold more pixels to the inch.
    HEAPF32[(out >> 2) + 3] = window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },
  ps_web_canvas_begin__deps: ['$PS'],
  ps_web_canvas_begin: function(x, y, w, h, r, g, b, br, bg, bb) {
    var ctx = PS.ctx, c = PS.canvas;
    PS.screen = {x: x, y: y, width: w, height: h};
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = PS.color(br, bg, bb, 1);
    ctx.fillRect(0, 0, c.width, c.height);
    ctx.fillStyle = PS.color(r, g, b, 1);
    ctx.fillRect(x, y, w, h);
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    // Game pixels from here on: y upwards from the screen's bottom.
    ctx.setTransform(1, 0, 0, -1, x, y + h);
  },
  ps_web_canvas_end__deps: ['$PS'],
  ps_web_canvas_end: function() {
    PS.ctx.restore();
    if (!PS.firstFrame) {
      PS.firstFrame = true;
      performance.mark('ps-first-frame');
      if (Module['onFirstFrame']) Module['onFirstFrame']();
    }
  },
  ps_web_canvas_line__deps: ['$PS'],
  ps_web_canvas_line: function(points, count, width, r, g, b, a) {
    if (count < 1 || width <= 0) return;
    var ctx = PS.ctx, p = points >> 2;
    ctx.globalAlpha = width < 1 ? a * width : a;
    ctx.strokeStyle = PS.color(r, g, b, 1);
    ctx.lineWidth = Math.max(width, 1);
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    ctx.beginPath();
    ctx.moveTo(HEAPF32[p], HEAPF32[p + 1]);
    if (count === 1) ctx.lineTo(HEAPF32[p] + 0.01, HEAPF32[p + 1]);
    for (var i = 1; i < count; ++i) ctx.lineTo(HEAPF32[p + 2 * i], HEAPF32[p + 2 * i + 1]);
    ctx.stroke();
  },
  ps_web_canvas_lines__deps: ['$PS'],
  ps_web_canvas_lines: function(points, counts, lines, width, r, g, b, a) {
    var ctx = PS.ctx, p = points >> 2, c = counts >> 2;
    ctx.globalAlpha = a;
    ctx.strokeStyle = PS.color(r, g, b, 1);
    ctx.lineWidth = width;
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    ctx.beginPath();
    for (var l = 0; l < lines; ++l) {
      var n = HEAP32[c + l];
      ctx.moveTo(HEAPF32[p], HEAPF32[p + 1]);
      if (n === 1) ctx.lineTo(HEAPF32[p] + 0.01, HEAPF32[p + 1]);
      for (var i = 1; i < n; ++i) ctx.lineTo(HEAPF32[p + 2 * i], HEAPF32[p + 2 * i + 1]);
      p += 2 * n;
    }
    ctx.stroke();
  },
  ps_web_canvas_discs__deps: ['$PS'],
  ps_web_canvas_discs: function(rects, count, r, g, b, a) {
    var ctx = PS.ctx, q = rects >> 2;
    ctx.globalAlpha = a;
    ctx.fillStyle = PS.color(r, g, b, 1);
    ctx.beginPath();
    for (var i = 0; i < count; ++i, q += 4) {
      var w = HEAPF32[q + 2], h = HEAPF32[q + 3], cx = HEAPF32[q] + w / 2, cy = HEAPF32[q + 1] + h / 2;
      ctx.moveTo(cx + w / 2, cy);
      ctx.ellipse(cx, cy, w / 2, h / 2, 0, 0, 2 * Math.PI);
    }
    ctx.fill();
  },
  ps_web_canvas_disc__deps: ['$PS'],
  ps_web_canvas_disc: function(x, y, w, h, degrees, amount, r, g, b, a) {
    var ctx = PS.ctx;
    ctx.save();
    PS.turn(ctx, x, y, w, h, degrees);
    ctx.globalAlpha = a;
    ctx.fillStyle = PS.color(r, g, b, 1);
    ctx.beginPath();
    var cx = x + w / 2, cy = y + h / 2;
    if (amount >= 1) {
      ctx.ellipse(cx, cy, w / 2, h / 2, 0, 0, 2 * Math.PI);
    } else {
      ctx.moveTo(cx, cy);
      ctx.ellipse(cx, cy, w / 2, h / 2, 0, Math.PI / 2, Math.PI / 2 - 2 * Math.PI * amount, true);
      ctx.closePath();
    }
    ctx.fill();
    ctx.restore();
  },
  ps_web_canvas_picture__deps: ['$PS', '$FS'],
  // Draws the part (u0, v0)-(u1, v1) of a picture (v downwards) into the rect; without a picture, the rect in the
  // colour. `pie` below 1 keeps that part of a turn. False while the picture is still being decoded.
  ps_web_canvas_picture: function(key, path, bytes, bytesLength, u0, v0, u1, v1, x, y, w, h, cx, cy, cw, ch,
                                  degrees, flipX, flipY, pie, r, g, b, a) {
    var ctx = PS.ctx;
    var image = null;
    var k = '';
    if (key) {
      k = UTF8ToString(key);
      image = PS.image(k, UTF8ToString(path), bytes, bytesLength);
      if (!image) return false;
      var uniform = PS.images.get(k).uniform;
      if (uniform) {
        image = null;
        r *= uniform[0];
        g *= uniform[1];
        b *= uniform[2];
        a *= uniform[3];
      }
    }
    ctx.save();
    PS.turn(ctx, cx, cy, cw, ch, degrees);
    ctx.globalAlpha = a;
    if (pie < 1) {
      PS.pie(ctx, cx, cy, cw, ch, pie);
      ctx.clip();
    }
    if (!image) {
      ctx.fillStyle = PS.color(r, g, b, 1);
      ctx.fillRect(x, y, w, h);
    } else {
      var source = PS.tinted(k, image, r, g, b);
      var iw = image.naturalWidth || image.width, ih = image.naturalHeight || image.height;
      ctx.translate(x + w / 2, y + h / 2);
      ctx.scale(flipX ? -1 : 1, flipY ? 1 : -1);
      var sw = Math.max((u1 - u0) * iw, 0.01), sh = Math.max((v1 - v0) * ih, 0.01);
      ctx.drawImage(source, u0 * iw, v0 * ih, sw, sh, -w / 2, -h / 2, w, h);
    }
    ctx.restore();
    return true;
  },
  ps_web_canvas_text__deps: ['$PS'],
  // Lays out and draws a text in the rect: `wrap` breaks it at the rect's width and draws it smaller when it
  // does not fit; `horizontal` and `vertical` are 0, 0.5 or 1 (left or bottom, centre, right or top).
  ps_web_canvas_text: function(text, bold, size, x, y, w, h, degrees, horizontal, vertical, wrap, r, g, b, a) {
    var ctx = PS.ctx;
    var s = UTF8ToString(text);
    size = Math.max(1, Math.min(512, Math.round(size)));
    var wrapWidth = wrap ? Math.floor(w) : 0;
    var block = PS.layOut(ctx, s, bold, size, wrapWidth);
    for (var attempt = 0; wrap && attempt < 3 && size > 8; ++attempt) {
      var scale = Math.min(w / block.width, h / block.height);
      if (!(scale < 1)) break;
      size = Math.max(8, Math.min(size - 1, Math.floor(size * scale)));
      block = PS.layOut(ctx, s, bold, size, wrapWidth);
    }
    if (!(block.width > 0)) return;
    // Left-aligned text written right to left starts at the right, as on the desktop.
    var start = function(rtl) { return rtl && horizontal === 0 ? 1 : horizontal; };
    var left = x + (w - block.width) * start(block.startsRightToLeft);
    var bottom = y + (h - block.height) * vertical;
    if (degrees === 0) { left = Math.round(left); bottom = Math.round(bottom); }
    ctx.save();
    PS.turn(ctx, x, y, w, h, degrees);
    ctx.translate(left, bottom + block.height);
    ctx.scale(1, -1);
    ctx.globalAlpha = a;
    ctx.fillStyle = PS.color(r, g, b, 1);
    ctx.font = block.font;
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';  // x is the line's left end in either direction
    for (var i = 0; i < block.lines.length; ++i) {
      var lx = (block.width - block.widths[i]) * start(block.rightToLeft[i]);
      ctx.direction = block.rightToLeft[i] ? 'rtl' : 'ltr';
      ctx.fillText(block.lines[i], lx, block.ascent + i * block.skip);
    }
    ctx.restore();
  },

  // ---- input ----
  ps_web_input_open__deps: ['$PS'],
  // Pointer events of the primary pointer (mouse, first finger, pen) reach ps_web_pointer(kind, x, y) in canvas
  // pixels from the top-left: kind 0 down, 1 move, 2 up. The first touch or key also starts the sound.
  ps_web_input_open: function() {
    var c = PS.canvas;
    var send = function(kind, e) {
      var rect = c.getBoundingClientRect();
      var ratio = c.width / Math.max(rect.width, 1);
      _ps_web_pointer(kind, (e.clientX - rect.left) * ratio, (e.clientY - rect.top) * ratio);
    };
    c.addEventListener('pointerdown', function(e) {
      PS.startAudio();
      if (!e.isPrimary || e.button !== 0 || PS.pointerId !== null) return;
      PS.pointerId = e.pointerId;
      try { c.setPointerCapture(e.pointerId); } catch (err) {}
      e.preventDefault();
      send(0, e);
    });
    c.addEventListener('pointermove', function(e) {
      if (PS.pointerId !== null && e.pointerId !== PS.pointerId) return;
      if (PS.pointerId === null && e.pointerType !== 'mouse') return;
      send(1, e);
    });
    var up = function(e) {
      PS.startAudio();  // a finger's release is what lets a page sound
      if (e.pointerId !== PS.pointerId) return;
      PS.pointerId = null;
      send(2, e);
    };
    c.addEventListener('pointerup', up);
    c.addEventListener('pointercancel', up);
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    // The wheel in lines: pixel deltas count about 40 pixels a line, page deltas as a screenful of 20.
    c.addEventListener('wheel', function(e) {
      var unit = e.deltaMode === 1 ? 1 : e.deltaMode === 2 ? 20 : 1 / 40;
      if (e.deltaY !== 0) _ps_web_wheel(e.deltaY * unit);
      e.preventDefault();
    }, {passive: false});
    window.addEventListener('keydown', PS.startAudio);
  },

  // ---- audio ----
  ps_web_audio_open__deps: ['$PS'],
  ps_web_audio_open: function() {
    var Context = window.AudioContext || window.webkitAudioContext;
    var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
    if (!Context || !Offline) return false;
    PS.audio = {context: null, master: null, masterVolume: 1, decoder: new Offline(1, 1, 48000), clips: new Map(),
                voices: new Map()};
    // A hidden page is silent; it sounds again when it is shown.
    document.addEventListener('visibilitychange', function() {
      var context = PS.audio.context;
      if (!context) return;
      if (document.hidden) context.suspend().catch(function() {}); else PS.startAudio();
    });
    return true;
  },
  ps_web_audio_master__deps: ['$PS'],
  ps_web_audio_master: function(volume) {
    if (!PS.audio) return;
    PS.audio.masterVolume = volume;
    if (PS.audio.master) PS.audio.master.gain.value = volume;
  },
  ps_web_audio_prefetch__deps: ['$PS', '$FS'],
  ps_web_audio_prefetch: function(path) { if (PS.audio) PS.clip(UTF8ToString(path)); },
  ps_web_audio_play__deps: ['$PS', '$FS'],
  // Voice `id` plays the clip from `offset` seconds; a clip still being decoded starts once it is, as far in as
  // the time since.
  ps_web_audio_play: function(id, path, volume, pitch, loop, offset) {
    if (!PS.audio) return;
    var v = PS.voice(id);
    PS.silence(v);
    v.volume = volume;
    v.pitch = pitch;
    v.loop = !!loop;
    v.want = {path: UTF8ToString(path), offset: offset, asked: PS.now()};
    if (PS.audio.context) PS.sound(v);
  },
  ps_web_audio_stop__deps: ['$PS'],
  ps_web_audio_stop: function(id) {
    if (!PS.audio || !PS.audio.voices.has(id)) return;
    var v = PS.audio.voices.get(id);
    v.want = null;
    PS.silence(v);
  },
  ps_web_audio_set__deps: ['$PS'],
  ps_web_audio_set: function(id, volume, pitch, loop) {
    if (!PS.audio) return;
    var v = PS.voice(id);
    v.volume = volume;
    v.pitch = pitch;
    v.loop = !!loop;
    if (v.gain) v.gain.gain.value = volume;
    if (v.node) { v.node.playbackRate.value = pitch; v.node.loop = !!loop; }
  },
  ps_web_audio_close__deps: ['$PS'],
  ps_web_audio_close: function(id) {
    if (!PS.audio || !PS.audio.voices.has(id)) return;
    var v = PS.audio.voices.get(id);
    PS.silence(v);
    if (v.gain) v.gain.disconnect();
    PS.audio.voices.delete(id);
  },

  // ---- stored settings ----
  // The text stored under `key` as a new UTF-8 string (freed by the caller); null when there is none or the
  // storage cannot be read (private modes, storage switched off).
  ps_web_storage_read__deps: ['$PS'],
  ps_web_storage_read: function(key) {
    var text = null;
    try { text = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { console.warn('Local storage cannot be read: ' + e); }
    if (text === null) return 0;
    return PS.newString(text);
  },
  // Stores the whole text under `key` in one write; false when the storage refuses it (full, switched off).
  ps_web_storage_write: function(key, text) {
    try {
      window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
      return true;
    } catch (e) {
      console.warn('Local storage refused the settings: ' + e);
      return false;
    }
  },

  // ---- WebSockets ----
  ps_web_socket_open__deps: ['$PS'],
  // Connection `id` to `url`; its events go to ps_web_socket_event(id, kind, bytes, length, flag): kind 0 opened,
  // 1 a message (flag 1 binary, 0 text), 2 closed (flag: the close code, bytes: the reason).
  ps_web_socket_open: function(id, url) {
    if (!PS.sockets) PS.sockets = new Map();
    var deliver = function(kind, data, flag) {
      var length = data ? data.length : 0;
      var ptr = length ? _malloc(length) : 0;
      if (length) HEAPU8.set(data, ptr);
      _ps_web_socket_event(id, kind, ptr, length, flag);
      if (ptr) _free(ptr);
    };
    var closed = function(code, reason) {
      if (!PS.sockets.has(id)) return;
      PS.sockets.delete(id);
      deliver(2, new TextEncoder().encode(reason || ''), code);
    };
    var socket;
    try {
      socket = new WebSocket(UTF8ToString(url));
    } catch (e) {
      PS.sockets.set(id, null);
      setTimeout(function() { closed(1006, String(e.message || e)); }, 0);
      return;
    }
    socket.binaryType = 'arraybuffer';
    PS.sockets.set(id, socket);
    socket.onopen = function() { deliver(0, null, 0); };
    socket.onmessage = function(e) {
      var binary = typeof e.data !== 'string';
      deliver(1, binary ? new Uint8Array(e.data) : new TextEncoder().encode(e.data), binary ? 1 : 0);
    };
    socket.onclose = function(e) { closed(e.code, e.reason); };
  },
  ps_web_socket_send__deps: ['$PS'],
  ps_web_socket_send: function(id, bytes, length, binary) {
    var socket = PS.sockets && PS.sockets.get(id);
    if (!socket || socket.readyState !== 1) return false;
    var data = HEAPU8.slice(bytes, bytes + length);
    socket.send(binary ? data : new TextDecoder().decode(data));
    return true;
  },
  ps_web_socket_close__deps: ['$PS'],
  ps_web_socket_close: function(id, code, reason) {
    var socket = PS.sockets && PS.sockets.get(id);
    if (!socket) return;
    try { socket.close(code, UTF8ToString(reason)); } catch (e) { socket.close(); }
  },

  ps_web_storage_remove: function(key) {
    try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
  },

  // ---- device ----
  // The browser's preferred language tags, most wanted first, joined by newlines; freed by the caller.
  ps_web_languages__deps: ['$PS'],
  ps_web_languages: function() {
    var tags = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ''];
    var text = tags.join('\n');
    return PS.newString(text);
  },
  // The page's own protocol and host (with its port), joined by a newline; freed by the caller.
  ps_web_page_location__deps: ['$PS'],
  ps_web_page_location: function() {
    return PS.newString(location.protocol + '\n' + location.host);
  },
  // The query of the page's address ("?mode=online&room=..." or empty), as the browser has it; freed by the caller.
  ps_web_page_query__deps: ['$PS'],
  ps_web_page_query: function() {
    return PS.newString(location.search || '');
  },
  ps_web_online: function() { return navigator.onLine !== false; },
  ps_web_open_url: function(url) {
    var opened = window.open(UTF8ToString(url), '_blank', 'noopener');
    if (!opened) console.info('The browser kept the address from opening a new tab');
  },
  ps_web_share: function(subject, body) {
    var title = UTF8ToString(subject), text = UTF8ToString(body);
    if (navigator.share) {
      navigator.share({title: title, text: text}).catch(function(e) { console.info('Sharing ended: ' + e); });
    } else if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(function() { console.info('The shared text was copied to the clipboard'); },
                                               function(e) { console.info('The clipboard refused the text: ' + e); });
    } else {
      console.info('This browser can neither share nor copy text');
    }
  },
  ps_web_keep_awake: function(keep) {
    if (!navigator.wakeLock) return;
    if (keep && !PS.wakeLock) {
      navigator.wakeLock.request('screen').then(function(lock) { PS.wakeLock = lock; }, function() {});
    } else if (!keep && PS.wakeLock) {
      PS.wakeLock.release();
      PS.wakeLock = null;
    }
  },
  ps_web_keep_awake__deps: ['$PS'],
  // Writes `text` to the clipboard; the answer goes to the log. False when the browser has no clipboard to write.
  ps_web_clipboard_write: function(text) {
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
      console.info('This browser cannot copy text');
      return false;
    }
    navigator.clipboard.writeText(UTF8ToString(text)).then(function() { console.info('The text was copied to the clipboard'); },
                                                          function(e) { console.info('The clipboard refused the text: ' + e); });
    return true;
  },
  // Reads the clipboard's text (the browser may ask the player first) for ps_web_clipboard_text(id, text): empty
  // when there is none or it may not be read.
  ps_web_clipboard_read__deps: ['$PS'],
  ps_web_clipboard_read: function(id) {
    var answer = function(text) {
      var ptr = PS.newString(text);
      _ps_web_clipboard_text(id, ptr);
      _free(ptr);
    };
    if (!navigator.clipboard || !navigator.clipboard.readText) {
      console.info('This browser does not let a page read the clipboard');
      setTimeout(function() { answer(''); }, 0);
      return;
    }
    navigator.clipboard.readText().then(function(text) { answer(String(text)); }, function(e) {
      console.info('The clipboard could not be read: ' + e);
      answer('');
    });
  },
  // The page's own address without its query and fragment; freed by the caller.
  ps_web_page_address__deps: ['$PS'],
  ps_web_page_address: function() {
    return PS.newString(location.origin + location.pathname);
  },
  // A hidden page may be closed without a word, and a closed or left one runs no more: both reach the game.
  ps_web_lifecycle_open: function() {
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') _ps_web_page_going();
    });
    window.addEventListener('pagehide', function() { _ps_web_page_going(); });
  },
};

mergeInto(LibraryManager.library, LibraryPaperSoccer);
