// page.js -- the page around the program: the screen, the keys, the pacing timer, the
// buttons and dropped files. y3d.js (the program) calls the Module.y3d* functions below.
"use strict";

const params = new URLSearchParams(location.search);
const stage = document.getElementById("stage");
const screenBox = document.getElementById("screen");
const view = document.getElementById("view");
const textView = document.getElementById("text");
const fpsLabel = document.getElementById("fps");
const statusLine = document.getElementById("status");
const shotButton = document.getElementById("shot");

// The screen at its own size, one canvas pixel a screen pixel, in the DAC's colours.
const base = document.createElement("canvas");
base.width = 320;
base.height = 200;
const baseContext = base.getContext("2d");
const viewContext = view.getContext("2d");

const files = { scene: null, background: null };  // bytes of teste.y3d and fundo.bmp
let run = null;  // the program now running: { module, keys, ... }
let haveFrame = false;
let shots = 0;

// A 6-bit DAC value as shown: the whole number nearest to v × 255 / 63 (never a tie).
const dacTo8 = Array.from({ length: 64 }, (_, v) => Math.round((v * 255) / 63));

// The page's test hooks: what the program showed at chosen polls, and its spin.
const y3d = (window.y3d = {
  captures: {},
  wanted: new Set((window.y3dCapture && window.y3dCapture.polls) || []),
  status: "loading",
  runs: 0,   // starts of the program, the first one included
  typed: [],  // the codes that keys on the page gave the program
  polls: 0,
  spin: () => (run ? [0, 1, 2].map((a) => run.module._web_spin(a)) : null),
  text: () => textView.innerText,
  parked: () => !!(run && run.resume),  // hidden, and waiting to be shown again
  restart: (scene, background) => {
    if (scene) files.scene = scene;
    if (background) files.background = background;
    start();
  },
});

function say(text, error = true) {
  statusLine.textContent = text;
  statusLine.classList.toggle("error", error);
}

// ---- The screen

function fit() {
  const width = stage.clientWidth, height = stage.clientHeight;
  const boxWidth = Math.max(80, Math.floor(Math.min(width, (height * 4) / 3)));
  const boxHeight = Math.floor((boxWidth * 3) / 4);
  screenBox.style.width = boxWidth + "px";
  screenBox.style.height = boxHeight + "px";
  // Sharp first: the largest whole multiple that fits, nearest sampling; the browser then
  // smooths that to the box's size.
  const device = boxWidth * (window.devicePixelRatio || 1);
  const k = Math.max(1, Math.floor(Math.min(device / base.width, (device * 3) / 4 / base.height)));
  if (view.width !== base.width * k || view.height !== base.height * k) {
    view.width = base.width * k;
    view.height = base.height * k;
  }
  // 80 columns across the box and 25 rows down it, in the page's monospace font.
  textView.style.fontSize = Math.min(boxWidth / 80 / charWidth(), boxHeight / 25 / 1.1) + "px";
  textView.style.lineHeight = boxHeight / 25 + "px";
  draw();
}

// The width of one character of the text screen's font, per pixel of font size.
let charRatio = 0;
function charWidth() {
  if (!charRatio) {
    const probe = document.createElement("span");
    probe.style.cssText = "font-size: 100px; position: absolute; visibility: hidden";
    probe.textContent = "M".repeat(80);
    textView.appendChild(probe);
    charRatio = probe.getBoundingClientRect().width / 80 / 100 || 0.6;
    probe.remove();
  }
  return charRatio;
}

function showBase() {
  viewContext.imageSmoothingEnabled = false;
  viewContext.drawImage(base, 0, 0, view.width, view.height);
}

// The frame last presented, through its DAC.
let frame = null;  // { pixels, dac, width, height }: addresses in the program's memory

function paint(m) {
  const width = frame.width, height = frame.height;
  const memory = m.HEAPU8.subarray(frame.pixels, frame.pixels + width * height);
  const dac = m.HEAPU8.subarray(frame.dac, frame.dac + 768);
  const image = baseContext.createImageData(width, height);
  const rgba = new Uint32Array(image.data.buffer);
  const colours = new Uint32Array(256);
  for (let i = 0; i < 256; i++)
    colours[i] = (255 << 24 | dacTo8[dac[3 * i + 2] & 63] << 16 |
                  dacTo8[dac[3 * i + 1] & 63] << 8 | dacTo8[dac[3 * i] & 63]) >>> 0;
  for (let i = 0; i < width * height; i++) rgba[i] = colours[memory[i]];
  baseContext.putImageData(image, 0, 0);
  showBase();
  haveFrame = true;
  shotButton.disabled = false;
}

// The text screen: 80 × 25 cells in the attribute's colours, as the VGA's palette shows them.
const textDac = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63];
let cp850 = null;

function paintText(m) {
  if (!cp850) cp850 = Array.from({ length: 256 }, (_, c) => m.UTF8ToString(m._web_cp850(c)));
  const dac = m.HEAPU8.subarray(m._web_dac(), m._web_dac() + 768);
  const colour = (n) => {
    const d = textDac[n] * 3;
    return `rgb(${dacTo8[dac[d] & 63]},${dacTo8[dac[d + 1] & 63]},${dacTo8[dac[d + 2] & 63]})`;
  };
  const cells = m.HEAPU8.subarray(m._web_text_cells(), m._web_text_cells() + 4000);
  const cursor = m._web_text_cursor();
  textView.replaceChildren();
  for (let row = 0; row < 25; row++) {
    let span = null, attribute = -1;
    for (let column = 0; column < 80; column++) {
      const i = row * 80 + column;
      const a = cells[2 * i + 1];
      const c = cells[2 * i] < 32 ? " " : cp850[cells[2 * i]];
      if (i === cursor || a !== attribute || span.classList.contains("cursor")) {
        span = document.createElement("span");
        span.style.color = colour(a & 15);
        span.style.backgroundColor = colour((a >> 4) & 7);
        if (i === cursor) span.className = "cursor";
        textView.appendChild(span);
        attribute = a;
      }
      span.textContent += c;
    }
    textView.appendChild(document.createTextNode("\n"));
  }
}

let graphics = false, textDirty = false, frameDirty = false;

function draw() {
  if (!run) return;
  if (graphics && frameDirty && frame) paint(run.module);
  else if (haveFrame) showBase();
  if (!graphics && textDirty) paintText(run.module);
  frameDirty = textDirty = false;
}

function drawSoon() {
  requestAnimationFrame(draw);
}

// ---- The measured frame rate: the frame loop's polls a second, over half-second spans.

let rateSince = 0, ratePolls = 0;

function countPoll(frameLoop) {
  if (!frameLoop) return;
  const now = performance.now();
  if (ratePolls++ === 0) rateSince = now;
  if (now - rateSince >= 500) {
    fpsLabel.textContent = Math.round(((ratePolls - 1) * 1000) / (now - rateSince)) + " fps";
    rateSince = now;
    ratePolls = 1;
  }
}

// ---- Keys, through the program's own table (the window's): extended keys as 0 and the
// BIOS scan code.

function keyCodes(m, key) {
  const name = new TextEncoder().encode(key.name);
  if (name.length > 15) return [];
  m.HEAPU8.set(name, m._web_key_name());
  m.HEAPU8[m._web_key_name() + name.length] = 0;
  const packed = m._web_key_codes(key.ctrl ? 1 : 0);
  return [packed >> 8 & 255, packed >> 16 & 255].slice(0, packed & 255);
}

// A key for the run; one typed while the program is still loading waits for it.
function type(r, key) {
  if (!r.ready) {
    r.early.push(key);
    return;
  }
  const codes = keyCodes(r.module, key);
  r.keys.push(...codes);
  y3d.typed.push(...codes);
  if (codes.length && r.wakeOnKey) r.wakeOnKey();
}

document.addEventListener("keydown", (e) => {
  if (e.target instanceof HTMLInputElement) return;
  // The page's own keys, as in the window; the program never sees them.
  if (e.key === "Enter" && e.altKey) {
    e.preventDefault();
    if (!e.repeat) toggleFullscreen();
    return;
  }
  if (e.key === "F5" && e.ctrlKey) {
    e.preventDefault();
    if (!e.repeat) screenshot();
    return;
  }
  if (!run || e.metaKey) return;  // the system's and the browser's own shortcuts
  const key = { name: e.key, ctrl: e.ctrlKey && !e.altKey };
  // Keys that give the program nothing keep their meaning in the page.
  if (run.ready && !keyCodes(run.module, key).length) return;
  e.preventDefault();
  type(run, key);
});

// ---- The program's runs: a fresh instance each start, the last one left asleep for good.

function sleep(r, due, untilKey, wake) {
  let done = false;
  const finish = () => {
    if (done || r !== run) return;  // a run that was replaced never wakes again
    done = true;
    r.wakeOnKey = r.resume = null;
    wake();
  };
  const check = () => {
    if (r !== run) return;
    if (document.hidden) {
      r.resume = check;  // a hidden page runs nothing until it shows again
      return;
    }
    const left = due - performance.now();
    if (left > 0) setTimeout(check, left);
    else finish();
  };
  r.wakeOnKey = untilKey ? () => setTimeout(finish, 0) : null;
  setTimeout(check, Math.max(0, due - performance.now()));
}

document.addEventListener("visibilitychange", () => {
  if (!document.hidden && run && run.resume) {
    const resume = run.resume;
    run.resume = null;
    resume();
  }
});

function arguments_() {
  const args = ["--video", "web", "--dir", "/y3d"];
  if (params.has("fps")) args.push("--fps", params.get("fps"));
  if (params.has("keys")) args.push("--keys", params.get("keys"));
  return args;
}

function start() {
  const r = { keys: [], early: [], module: null, ready: false, wakeOnKey: null, resume: null };
  run = r;
  y3d.captures = {};
  y3d.runs++;
  y3d.status = "running";
  y3d.polls = 0;
  graphics = false;
  haveFrame = false;
  frame = null;
  shotButton.disabled = true;
  fpsLabel.textContent = "";
  ratePolls = 0;
  say("");
  const errors = [];
  createY3d({
    arguments: arguments_(),
    preRun: [(m) => {
      r.module = m;
      // Standard output goes to the text screen byte by byte; standard error (a refused
      // option) shows under the screen.
      m.FS.init(null, (c) => m._web_console_byte(c), (c) => {
        errors.push(c);
        if (c === 10) {
          const text = new TextDecoder().decode(new Uint8Array(errors)).trimEnd();
          say(text.replace(/ \(try --help\)$/gm, ""));  // there is no --help in the page
        }
      });
      m.FS.mkdir("/y3d");
      if (files.scene) m.FS.writeFile("/y3d/teste.y3d", files.scene);
      if (files.background) m.FS.writeFile("/y3d/fundo.bmp", files.background);
    }],
    onRuntimeInitialized: () => {
      r.ready = true;
      for (const key of r.early.splice(0)) type(r, key);
    },
    y3dSleep: (due, untilKey, wake) => sleep(r, due, untilKey, wake),
    y3dTakeKey: () => (r.keys.length ? r.keys.shift() : -1),
    y3dModeSet: (g, width, height) => {
      if (r !== run) return;
      graphics = !!g;
      if (graphics && (base.width !== width || base.height !== height)) {
        base.width = width;
        base.height = height;
        fit();
      }
      view.hidden = !graphics;
      textView.hidden = graphics;
      if (!graphics) fpsLabel.textContent = "";
      textDirty = true;
      drawSoon();
    },
    y3dPresent: (pixels, dac, width, height) => {
      if (r === run) frame = { pixels, dac, width, height };
    },
    y3dPoll: (poll, fromKbhit) => {
      y3d.polls = poll;
      countPoll(fromKbhit);
      if (y3d.wanted.has(poll)) capture(r.module, poll);
      frameDirty = true;
      drawSoon();
    },
    y3dTextChanged: () => {
      textDirty = true;
      drawSoon();
    },
    y3dEnded: (status) => {
      if (r !== run) return;
      y3d.status = "ended " + status;
      textDirty = true;
      drawSoon();
      if (status === 0) say("The program has ended. Restart it with the button above.", false);
    },
  });
  stage.focus();
}

// The screen at a poll, for the page's test: the indexed pixels and palette that the
// program left, and the colours that the canvas shows at each pixel's centre.
function capture(m, poll) {
  paint(m);
  const width = frame.width, height = frame.height;
  const pixels = Array.from(m.HEAPU8.subarray(frame.pixels, frame.pixels + width * height));
  const dac = Array.from(m.HEAPU8.subarray(frame.dac, frame.dac + 768));
  const k = view.width / width;
  const shown = viewContext.getImageData(0, 0, view.width, view.height).data;
  const rgb = new Array(width * height * 3);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const s = ((y * k + (k >> 1)) * view.width + x * k + (k >> 1)) * 4;
      const d = (y * width + x) * 3;
      rgb[d] = shown[s];
      rgb[d + 1] = shown[s + 1];
      rgb[d + 2] = shown[s + 2];
    }
  y3d.captures[poll] = { width, height, pixels, dac, rgb };
}

// ---- Buttons and files

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else stage.requestFullscreen().catch((e) => say("Full screen: " + e.message));
}

// The last graphics screen at its own size, as a PNG download: y3d-0001.png, ...
function screenshot() {
  if (!haveFrame) return;
  base.toBlob((blob) => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = "y3d-" + String(++shots).padStart(4, "0") + ".png";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }, "image/png");
}

// A background is a BMP file; anything else stands for the scene.
async function useFiles(list) {
  let used = false;
  for (const file of list) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const bmp = /\.bmp$/i.test(file.name) || (bytes[0] === 0x42 && bytes[1] === 0x4d);
    if (bmp) files.background = bytes;
    else files.scene = bytes;
    used = true;
  }
  if (used) start();
}

document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
shotButton.addEventListener("click", screenshot);
document.getElementById("restart").addEventListener("click", start);
const picker = document.getElementById("pick");
picker.addEventListener("change", () => {
  useFiles(picker.files);
  picker.value = "";
});
document.addEventListener("dragover", (e) => e.preventDefault());
document.addEventListener("drop", (e) => {
  e.preventDefault();
  useFiles(e.dataTransfer.files);
});
for (const b of document.querySelectorAll("button, input"))
  b.addEventListener("click", () => setTimeout(() => stage.focus(), 0));
stage.addEventListener("click", () => stage.focus());
new ResizeObserver(fit).observe(stage);
document.addEventListener("fullscreenchange", fit);

// The bundled scene and background, from beside the page.
async function load(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

Promise.all([load("teste.y3d"), load("fundo.bmp")]).then(
  ([scene, background]) => {
    files.scene = files.scene || scene;
    files.background = files.background || background;
    fit();
    start();
  },
  (e) => say("Cannot load the bundled files: " + e.message));
