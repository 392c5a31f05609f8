// page.js -- the page around the program: the canvas, the keys, the pacing timer, the
// buttons and dropped files. y3d.js (the program) calls the Module.y3d* functions below.
"use strict";

const params = new URLSearchParams(location.search);
const stage = document.getElementById("stage");
const screenBox = document.getElementById("screen");
const view = document.getElementById("view");
const titleLabel = document.getElementById("title");
const statusLine = document.getElementById("status");
const shotButton = document.getElementById("shot");
const keysButton = document.getElementById("savekeys");
const linkButton = document.getElementById("link");

// The picture at its own size, one canvas pixel a screen pixel, as the program fills it.
const base = document.createElement("canvas");
base.width = 320;
base.height = 200;
const baseContext = base.getContext("2d");
const viewContext = view.getContext("2d");

const files = { scene: null, background: null };  // bytes of teste.y3d and fundo.bmp
let run = null;  // the program now running: { module, keys, ... }
let shots = 0;

// The page's test hooks: what the program showed at chosen polls, the text screen.
const y3d = (window.y3d = {
  captures: {},
  wanted: new Set((window.y3dCapture && window.y3dCapture.polls) || []),
  status: "loading",
  link: "",  // the last address that the Link button made
  runs: 0,   // starts of the program, the first one included
  typed: [],  // the codes that keys on the page gave the program
  polls: 0,
  text: () => (run && run.ready ? run.module.UTF8ToString(run.module._web_text()) : ""),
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

// ---- The screen: the program says where the picture stands and at which whole multiples
// it is drawn (as the window's); the browser smooths that down to the area.

function fit() {
  if (!run || !run.ready) return;  // until then there is nothing to show
  const ratio = window.devicePixelRatio || 1;
  const deviceWidth = Math.floor(stage.clientWidth * ratio);
  const deviceHeight = Math.floor(stage.clientHeight * ratio);
  const m = run.module, at = m._web_fit(deviceWidth, deviceHeight) >> 2;
  const [, , w, h, kx, ky] = m.HEAP32.subarray(at, at + 6);
  screenBox.style.width = w / ratio + "px";
  screenBox.style.height = h / ratio + "px";
  if (view.width !== base.width * kx || view.height !== base.height * ky) {
    view.width = base.width * kx;
    view.height = base.height * ky;
  }
  showBase();
}

function showBase() {
  viewContext.imageSmoothingEnabled = false;
  viewContext.drawImage(base, 0, 0, view.width, view.height);
}

// What the program shows now, when it has changed: its RGBA picture onto the canvas.
function paint(m) {
  if (!m._web_draw()) return false;
  const width = m._web_picture_width(), height = m._web_picture_height();
  const rgba = m.HEAPU8.subarray(m._web_picture_rgba(), m._web_picture_rgba() + width * height * 4);
  const resized = base.width !== width || base.height !== height;
  if (resized) {
    base.width = width;
    base.height = height;
  }
  baseContext.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  if (resized) fit();
  else showBase();
  shotButton.disabled = keysButton.disabled = linkButton.disabled = false;
  return true;
}

// At the page's refresh while a run is shown: the text screen's blink, the last frame.
function draw() {
  if (run && run.ready && !document.hidden) paint(run.module);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);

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
  shotButton.disabled = keysButton.disabled = linkButton.disabled = true;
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
      fit();
      for (const key of r.early.splice(0)) type(r, key);
    },
    y3dSleep: (due, untilKey, wake) => sleep(r, due, untilKey, wake),
    y3dTakeKey: () => (r.keys.length ? r.keys.shift() : -1),
    y3dTitle: (title) => {
      if (r !== run) return;
      document.title = title;
      titleLabel.textContent = title;
    },
    y3dPoll: (poll, fromKbhit) => {
      y3d.polls = poll;
      if (y3d.wanted.has(poll)) capture(r.module, poll);
    },
    y3dEnded: (status) => {
      if (r !== run) return;
      y3d.status = "ended " + status;
      if (status === 0) say("The program has ended. Restart it with the button above.", false);
    },
  });
  stage.focus();
}

// The screen at a poll, for the page's test: the indexed pixels and DAC that the program
// left, and the colours that the canvas shows at the centre of each pixel's block.
function capture(m, poll) {
  paint(m);
  const width = m._web_frame_width(), height = m._web_frame_height();
  const pixels = Array.from(m.HEAPU8.subarray(m._web_frame_pixels(),
                                              m._web_frame_pixels() + width * height));
  const dac = Array.from(m.HEAPU8.subarray(m._web_frame_dac(), m._web_frame_dac() + 768));
  const kx = view.width / width, ky = view.height / height;
  const shown = viewContext.getImageData(0, 0, view.width, view.height).data;
  const rgb = new Array(width * height * 3);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const s = ((y * ky + (ky >> 1)) * view.width + x * kx + (kx >> 1)) * 4;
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

// What is seen, as the window's Ctrl+F5 saves it (the program makes the PNG), as a
// download: y3d-0001.png, ...
function screenshot() {
  if (!run || !run.ready) return;
  const m = run.module, at = m._web_screenshot();
  if (!at) return;
  const bytes = m.HEAPU8.slice(at, at + m._web_screenshot_size());
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
  link.download = "y3d-" + String(++shots).padStart(4, "0") + ".png";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// The keys that the program has read so far, as the key script that --record-keys writes:
// played back, the run gives the same screens at the same polls.
function keysRead() {
  if (!run || !run.ready) return "";
  return run.module.UTF8ToString(run.module._web_keys());
}

function saveKeys() {
  const script = keysRead();
  if (!script) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([script], { type: "text/plain" }));
  link.download = "y3d-keys.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// This page's address with ?keys= for the run so far (and its ?fps=), to the clipboard.
function copyLink() {
  const script = keysRead();
  if (!script) return;
  const query = new URLSearchParams();
  if (params.has("fps")) query.set("fps", params.get("fps"));
  query.set("keys", script.replace(/\s+/g, " ").trim());
  const url = location.origin + location.pathname + "?" + query.toString().replace(/\+/g, "%20");
  y3d.link = url;
  const shown = () => say("Link to this run: " + url, false);
  if (navigator.clipboard && window.isSecureContext)
    navigator.clipboard.writeText(url).then(() => say("The link to this run is copied.", false),
                                            shown);
  else shown();
}

// A background is a BMP file; anything else stands for the scene.
async function useFiles(list) {
  let used = false;
  for (const file of Array.from(list)) {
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
keysButton.addEventListener("click", saveKeys);
linkButton.addEventListener("click", copyLink);
document.getElementById("restart").addEventListener("click", start);
const picker = document.getElementById("pick");
picker.addEventListener("change", () => {
  // The list goes with the value, which is cleared so that the same files can be chosen again.
  const chosen = Array.from(picker.files);
  picker.value = "";
  useFiles(chosen);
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
