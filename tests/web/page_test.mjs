// page_test.mjs -- the web page in headless Chromium against the native program.
//   node page_test.mjs WEB_DIR Y3D_DEMO ASSETS OUT_DIR CHROMIUM
// WEB_DIR is the built page; Y3D_DEMO the native program whose recorder gives the frames
// to match, and whose window (on the X display in DISPLAY) gives the screenshots to match;
// OUT_DIR receives the page's and the window's pictures for a reviewer.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { chromium } from "playwright-core";

const [webDir, demo, assets, outDir, chromiumPath] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "y3d-web-"));

// ---- The native side: recorded frames and console text

// An 8-bit indexed PNG as the recorder writes it: size, palette, indices.
function readPng(file) {
  const data = fs.readFileSync(file);
  assert.equal(data.subarray(0, 8).toString("hex"), "89504e470d0a1a0a", `${file}: not a PNG`);
  let width = 0, height = 0, depth = 0, type = 0, palette = null;
  const idat = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at), name = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (name === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
    } else if (name === "PLTE") palette = body;
    else if (name === "IDAT") idat.push(body);
    at += 12 + length;
  }
  if (type !== 3) return { width, height, type };
  assert.equal(depth, 8);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; x++) {
      const a = x ? pixels[y * width + x - 1] : 0, b = y ? pixels[(y - 1) * width + x] : 0;
      const c = x && y ? pixels[(y - 1) * width + x - 1] : 0;
      let p = line[x];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * width + x] = p & 255;
    }
  }
  return { width, height, type, palette, pixels };
}

// The native program on a scene folder and a key script: its console text and frames.
function native(dir, keys) {
  const record = fs.mkdtempSync(path.join(work, "frames-"));
  let text = "";
  try {
    text = execFileSync(demo, ["--video", "none", "--dir", dir, "--keys", keys, "--record", record],
                        { encoding: "utf8" });
  } catch (e) {
    text = e.stdout;  // a rejected scene ends with status 1
  }
  const frame = (n) => readPng(path.join(record, String(n).padStart(6, "0") + ".png"));
  return { text, frame, count: fs.readdirSync(record).length };
}

function sceneFolder(name, scene) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  fs.writeFileSync(path.join(dir, "teste.y3d"), scene);
  fs.copyFileSync(path.join(assets, "fundo.bmp"), path.join(dir, "fundo.bmp"));
  return dir;
}

// ---- The page, served on loopback

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".png": "image/png" };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
  const file = path.join(webDir, name === "/" ? "index.html" : name);
  if (!file.startsWith(webDir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const site = `http://127.0.0.1:${server.address().port}/`;

const args = ["--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync"];
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
const context = await browser.newContext({ viewport: { width: 1100, height: 860 },
                                           acceptDownloads: true });
const problems = [];
context.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });

async function open(query, polls = []) {
  const page = await context.newPage();
  page.on("pageerror", (e) => problems.push(String(e)));
  await page.addInitScript((p) => { window.y3dCapture = { polls: p }; }, polls);
  await page.goto(site + query);
  return page;
}
const waitFor = (page, test, arg) => page.waitForFunction(test, arg, { timeout: 60000 });

// The page's screen at a poll, byte for byte and colour for colour the native frame.
function sameScreen(shown, frame, label) {
  assert.equal(shown.width, frame.width, `${label}: width`);
  assert.equal(shown.height, frame.height, `${label}: height`);
  let wrong = 0;
  for (let i = 0; i < frame.pixels.length; i++) if (shown.pixels[i] !== frame.pixels[i]) wrong++;
  assert.equal(wrong, 0, `${label}: ${wrong} pixels differ from the native frame`);
  for (let i = 0; i < 256; i++)
    for (let c = 0; c < 3; c++)
      assert.equal(Math.round((shown.dac[3 * i + c] * 255) / 63), frame.palette[3 * i + c],
                   `${label}: DAC entry ${i}`);
  for (let i = 0; i < frame.pixels.length; i++)
    for (let c = 0; c < 3; c++)
      if (shown.rgb[3 * i + c] !== frame.palette[3 * frame.pixels[i] + c])
        assert.fail(`${label}: the canvas shows pixel ${i} as ` +
                    `${shown.rgb.slice(3 * i, 3 * i + 3)}, the PNG as ` +
                    `${[...frame.palette.subarray(3 * frame.pixels[i], 3 * frame.pixels[i] + 3)]}`);
}

// ---- The window beside the page: the native program in a real window on DISPLAY,
// started as from a desktop (standard input closed), driven with xdotool; its Ctrl+F5
// screenshots land in its own folder.

async function until(test, what, seconds = 60) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
    if (await test()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`timed out: ${what}`);
}

async function openWindow() {
  const dir = fs.mkdtempSync(path.join(work, "window-"));
  const record = path.join(dir, "rec");
  fs.mkdirSync(record);
  let out = "";
  const proc = spawn(demo, ["--video", "sdl", "--dir", assets, "--record", record],
                     { cwd: dir, stdio: ["ignore", "pipe", "pipe"] });
  proc.stdout.on("data", (d) => { out += d; });
  proc.stderr.on("data", () => {});
  const ended = new Promise((resolve) => proc.on("exit", resolve));
  const xdotool = (...a) => execFileSync("xdotool", a, { encoding: "utf8" }).trim();
  const credits = lines(native(assets, "space esc").text).slice(-4);
  let id = "", shots = 0;
  // Looked up once the prompt is out: the window opens at the first text, and SDL may
  // replace the first window that it makes.
  await until(() => /Pressione T/.test(out), "the window's prompt");
  await until(() => {
    try { id = xdotool("search", "--name", "^y3d-demo").split("\n")[0]; } catch { id = ""; }
    return id !== "";
  }, "the window");
  const win = {
    record,
    key: async (k) => xdotool("key", "--window", id, k),
    // The recorder has written frame n: the window has presented that poll's screen.
    polled: (n) => until(() => fs.existsSync(path.join(record, String(n).padStart(6, "0") + ".png")),
                         `the window's poll ${n}`),
    credits: () => until(() => {
      const printed = lines(out);
      return printed.length >= 4 && JSON.stringify(printed.slice(-4)) === JSON.stringify(credits);
    }, "the window's credits"),
    // Ctrl+F5: the next y3d-NNNN.png in the folder where the program was started.
    shot: async () => {
      const file = path.join(dir, `y3d-${String(++shots).padStart(4, "0")}.png`);
      xdotool("key", "--window", id, "ctrl+F5");
      await until(() => fs.existsSync(file), `the window's screenshot ${file}`);
      return fs.readFileSync(file);
    },
    picture: (file) => execFileSync("import", ["-window", id, file]),
    end: async () => {
      for (let i = 0; i < 100 && proc.exitCode === null; i++) {
        try { xdotool("key", "--window", id, "space"); } catch {}
        await Promise.race([ended, new Promise((r) => setTimeout(r, 300))]);
      }
      assert.equal(await ended, 0, "the window's exit status");
    },
  };
  return win;
}

// The page's Screenshot button and the window's Ctrl+F5 at the same stage: the same bytes,
// an indexed PNG of `size`.
async function sameShot(page, win, stage, size) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#shot")]);
  assert.match(download.suggestedFilename(), /^y3d-\d{4}\.png$/);
  const mine = fs.readFileSync(await download.path());
  const theirs = await win.shot();
  const png = readPng(await download.path());
  assert.deepEqual([png.width, png.height, png.type], [...size, 3], `${stage}: the screenshot`);
  await look(page, win, stage.replace(/^the /, "").replace(/ /g, "-"));
  assert.ok(mine.equals(theirs), `${stage}: the page's screenshot (${mine.length} bytes) is ` +
            `not the window's (${theirs.length} bytes)`);
  return mine;
}

// The page and the window as a person sees them, side by side in OUT_DIR.
async function look(page, win, name) {
  fs.mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: path.join(outDir, `web-page-${name}.png`) });
  try { win.picture(path.join(outDir, `web-window-${name}.png`)); } catch {}
}

// Where the page shows the picture (x, y, width, height in device pixels) and the size of
// the canvas that holds it.
const picture = (page) => page.evaluate(() => {
  const r = document.getElementById("screen").getBoundingClientRect();
  const view = document.getElementById("view"), ratio = window.devicePixelRatio || 1;
  return { box: [r.x, r.y, r.width, r.height].map((v) => Math.round(v * ratio)),
           canvas: [view.width, view.height] };
});
const captured = (page, poll) => page.evaluate((p) => window.y3d.captures[p], poll);
const lines = (text) => text.split("\n").map((l) => l.trimEnd()).filter((l) => l);

try {
  // 1. A key script, as fast as the page goes: the screens at several polls are the
  //    native recorder's frames.
  {
    const keys = "space ~30 a a w + + ~60 s x x - ~40 d q up ~30";
    const want = native(assets, keys);
    const polls = [1, 2, 31, 90, 150, want.count];
    const page = await open(`?fps=0&keys=${encodeURIComponent(keys)}`, polls);
    await waitFor(page, () => window.y3d.status.startsWith("ended"));
    assert.equal(await page.evaluate(() => window.y3d.status), "ended 0");
    assert.equal(await page.evaluate(() => window.y3d.polls), want.count, "polls in graphics");
    for (const poll of polls) sameScreen(await captured(page, poll), want.frame(poll), `poll ${poll}`);
    // The credits after Esc, on a cleared text screen (native standard output has them
    // straight after the prompt).
    const credits = lines(await page.evaluate(() => window.y3d.text()));
    const printed = lines(want.text);
    assert.equal(credits.length, 5);
    assert.deepEqual(credits.slice(1), printed.slice(-4));
    assert.ok(printed.at(-5).endsWith(credits[0]), credits[0]);
    await page.close();
  }

  // 2. The real keyboard at 70 polls a second, beside the window: at the prompt, in the
  //    texture preview and at the credits the page's Screenshot button saves the file that
  //    the window's Ctrl+F5 saves, byte for byte; the typed keys, the rate in the title, a
  //    hidden page.
  {
    const win = await openWindow();
    const page = await open("");
    await waitFor(page, () => /Pressione T/.test(window.y3d.text()));
    // The scene's report and the prompt, read from the stand-in PC's text screen, as the
    // native program prints them.
    const printed = lines(native(assets, "esc").text);
    const shown = lines(await page.evaluate(() => window.y3d.text()));
    assert.equal(shown.length, 4);
    assert.deepEqual(shown.slice(0, 3), printed.slice(0, 3));
    assert.ok(printed[3].startsWith(shown[3]) && /^Pressione T/.test(shown[3]), shown[3]);
    await sameShot(page, win, "the prompt", [720, 400]);
    const textPicture = await picture(page);

    // T: the texture preview, which waits for a key.
    await page.keyboard.press("t");
    await waitFor(page, () => window.y3d.polls >= 1);
    await win.key("t");
    await win.polled(1);
    const preview = await sameShot(page, win, "the texture preview", [320, 200]);
    // The same 4:3 area for text and graphics, each drawn at whole multiples that reach it,
    // so that the browser only smooths down.
    const graphicsPicture = await picture(page);
    assert.deepEqual(graphicsPicture.box, textPicture.box, "the picture's area at the mode set");
    assert.ok(Math.abs(textPicture.box[2] * 3 - textPicture.box[3] * 4) <= 4,
              `a 4:3 area: ${textPicture.box}`);
    for (const [p, w, h] of [[textPicture, 720, 400], [graphicsPicture, 320, 200]]) {
      assert.ok(p.canvas[0] % w === 0 && p.canvas[1] % h === 0, `whole multiples: ${p.canvas}`);
      assert.ok(p.canvas[0] >= p.box[2] && p.canvas[1] >= p.box[3] &&
                p.canvas[0] - w < p.box[2] && p.canvas[1] - h < p.box[3],
                `the least multiples that reach the area: ${p.canvas} for ${p.box}`);
    }
    assert.ok(preview.equals(fs.readFileSync(path.join(win.record, "000001.png"))),
              "the preview's screenshot is the recorder's frame, byte for byte");

    // Any key: the frame loop, whose keys the page hands on as the window does.
    await page.keyboard.press("Space");
    await win.key("space");
    await waitFor(page, () => window.y3d.polls > 40);
    await win.polled(40);
    await look(page, win, "cube");
    await page.evaluate(() => { window.y3d.typed = []; });
    for (const k of ["ArrowUp", "PageDown", "F1", "F12", "Control+KeyA", "Shift+KeyT", "Tab",
                     "a", "w", "q"])
      await page.keyboard.press(k);
    assert.deepEqual(await page.evaluate(() => window.y3d.typed),
                     [0, 72, 0, 81, 0, 59, 0, 134, 1, 84, 9, 97, 119, 113]);
    // The measured rate in the title, near the 70 polls a second of the grid (loose: a
    // loaded machine).
    const rate = () => page.evaluate(() => document.getElementById("title").textContent);
    await waitFor(page, () => /^y3d-demo - \d+ fps$/.test(document.getElementById("title").textContent));
    const fps = parseInt((await rate()).replace(/^y3d-demo - /, ""), 10);
    assert.ok(fps > 5 && fps <= 80, `frame rate ${fps}`);
    assert.equal(await page.title(), await rate(), "the document's title is the window's");

    // A hidden page parks the run at its next poll and runs nothing until it shows again.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { value: h, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    await waitFor(page, () => window.y3d.parked());
    const parkedAt = await page.evaluate(() => window.y3d.polls);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.y3d.polls), parkedAt, "polls while hidden");
    await setHidden(false);
    await waitFor(page, (p) => window.y3d.polls > p + 5, parkedAt);

    // Esc: the credits, on the text screen that the mode set cleared.
    // The window keeps the credits for a few seconds after its program has ended: it gets
    // its Esc once the page has its credits.
    await page.keyboard.press("Escape");
    await waitFor(page, () => window.y3d.status === "ended 0");
    assert.equal(await page.title(), "y3d-demo", "the rate goes with the frame loop");
    await win.key("Escape");
    await win.credits();
    await sameShot(page, win, "the credits", [720, 400]);
    await win.end();
    await page.close();
  }

  // 3. Dropped files: a scene of our own is used, a background that is no BMP leaves its
  //    message on the screen; a rejected scene gets the PC's report.
  {
    const scene = fs.readFileSync(path.join(assets, "teste.y3d"));
    const white = Buffer.from(scene);
    white.fill(32, 22, 22 + 24576);  // every texture all one colour
    const broken = Buffer.from(scene);
    broken.writeInt16LE(0x1234, 0);  // not the file mark
    const page = await open("", [5]);
    await waitFor(page, () => /Pressione T/.test(window.y3d.text()));
    const drop = (bytes, name) => page.evaluate(([b, n]) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(b)], n));
      document.getElementById("stage").dispatchEvent(
        new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    }, [[...bytes], name]);

    await drop(white, "teste.y3d");
    await waitFor(page, () => window.y3d.runs === 2 && /Pressione T/.test(window.y3d.text()));
    await page.keyboard.press("Enter");
    await waitFor(page, () => window.y3d.captures[5]);
    const mine = native(sceneFolder("white", white), "enter ~10");
    sameScreen(await captured(page, 5), mine.frame(5), "dropped scene, poll 5");
    const stock = native(assets, "enter ~10").frame(5);
    assert.ok(stock.pixels.some((p, i) => p !== mine.frame(5).pixels[i]),
              "the dropped scene looks different from the bundled one");

    // A background that is not a BMP: the loader's message, written in mode 13h, is on
    // the screen as on the native one.
    const notBmp = Buffer.from("not a BMP");
    await drop(notBmp, "fundo.bmp");
    await waitFor(page, () => window.y3d.runs === 3 && /Pressione T/.test(window.y3d.text()));
    await page.keyboard.press("Enter");
    await waitFor(page, () => window.y3d.captures[5]);
    const noBackground = sceneFolder("not-bmp", white);
    fs.writeFileSync(path.join(noBackground, "fundo.bmp"), notBmp);
    const message = native(noBackground, "enter ~10").frame(5);
    sameScreen(await captured(page, 5), message, "a fundo.bmp that is not a BMP, poll 5");
    assert.ok(message.pixels.slice(8 * 320, 16 * 320).some((p) => p === 7),
              "the message's second line shows in colour 7");

    await drop(broken, "teste.y3d");
    await waitFor(page, () => window.y3d.runs === 4 && window.y3d.status === "ended 1");
    const report = native(sceneFolder("broken", broken), "esc").text;
    assert.deepEqual(lines(await page.evaluate(() => window.y3d.text())), lines(report));

    // The file button with a scene and a background chosen at once: both are used.
    const bundled = fs.readFileSync(path.join(assets, "fundo.bmp"));
    const negative = Buffer.from(bundled);
    for (let i = negative.readUInt32LE(10); i < negative.length; i++) negative[i] = 255 - negative[i];
    await page.setInputFiles("#pick", [
      { name: "teste.y3d", mimeType: "application/octet-stream", buffer: white },
      { name: "fundo.bmp", mimeType: "image/bmp", buffer: negative },
    ]);
    await waitFor(page, () => window.y3d.runs === 5 && /Pressione T/.test(window.y3d.text()));
    await page.keyboard.press("Enter");
    await waitFor(page, () => window.y3d.captures[5]);
    const both = sceneFolder("both", white);
    fs.writeFileSync(path.join(both, "fundo.bmp"), negative);
    const chosen = native(both, "enter ~10").frame(5);
    sameScreen(await captured(page, 5), chosen, "scene and background from the file button");
    const differs = (a, b) => a.pixels.some((p, i) => p !== b.pixels[i]);
    assert.ok(differs(chosen, mine.frame(5)), "the chosen background is used");
    const stockScene = sceneFolder("negative", scene);
    fs.writeFileSync(path.join(stockScene, "fundo.bmp"), negative);
    assert.ok(differs(chosen, native(stockScene, "enter ~10").frame(5)), "the chosen scene is used");
    await page.close();
  }

  // 4. An option that the program refuses: its message under the screen, and the run ends
  //    with 2 as on the command line.
  {
    const page = await open("?fps=fast");
    await waitFor(page, () => window.y3d.status === "ended 2");
    assert.match(await page.textContent("#status"), /^y3d-demo: .*--fps/);
    await page.close();
  }

  // 5. A session played on the page at 70 polls a second: "Save keys" downloads the keys
  //    that the program read and "Link" makes the address that replays them. The native
  //    replay of the saved script gives the played screens at the same polls, and the
  //    linked page gives the native replay's screens at every poll.
  {
    const kept = 120;  // polls whose screens the page keeps for the comparison
    const every = Array.from({ length: kept }, (_, i) => i + 1);
    const page = await open("", every);
    await waitFor(page, () => /Pressione T/.test(window.y3d.text()));
    await page.keyboard.press("t");
    await waitFor(page, () => window.y3d.polls >= 1);
    await page.keyboard.press("Enter");
    for (const k of ["+", "a", "ArrowUp", "w", "-", "Escape"]) {
      const at = await page.evaluate(() => window.y3d.polls);
      await waitFor(page, (p) => window.y3d.polls >= p + 4, at);
      await page.keyboard.press(k);
    }
    await waitFor(page, () => window.y3d.status === "ended 0");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#savekeys")]);
    assert.equal(download.suggestedFilename(), "y3d-keys.txt");
    const script = fs.readFileSync(await download.path(), "utf8");
    assert.match(script, /^t enter ~\d+ \+ ~\d+ a ~\d+ up ~\d+ w ~\d+ - ~\d+ esc\n$/, script);
    await page.click("#link");
    const link = await page.evaluate(() => window.y3d.link);
    assert.equal(new URL(link).searchParams.get("keys"), script.trim(), link);
    const played = await page.evaluate(() => window.y3d.polls);
    const want = native(assets, script);
    assert.equal(want.count, played, "polls of the native replay");
    for (let poll = 1; poll <= Math.min(played, kept); poll++)
      sameScreen(await captured(page, poll), want.frame(poll), `played, poll ${poll}`);
    await page.close();

    const replay = await open(new URL(link).search, every);
    await waitFor(replay, () => window.y3d.status.startsWith("ended"));
    assert.equal(await replay.evaluate(() => window.y3d.status), "ended 0");
    assert.equal(await replay.evaluate(() => window.y3d.polls), played, "polls of the linked page");
    for (let poll = 1; poll <= Math.min(played, kept); poll++)
      sameScreen(await captured(replay, poll), want.frame(poll), `linked, poll ${poll}`);
    await replay.close();
  }

  assert.deepEqual(problems, [], "errors in the browser console");
  console.log("web page: all checks passed");
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
