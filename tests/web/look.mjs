// quick look (not committed)
import { chromium } from "playwright-core";
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
const [webDir, out] = process.argv.slice(2);
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
  const file = path.join(webDir, name === "/" ? "index.html" : name);
  if (!fs.existsSync(file)) { res.writeHead(404).end(); return; }
  res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const site = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--disable-gpu"] });
const context = await browser.newContext({ viewport: { width: 1100, height: 860 } });
const page = await context.newPage();
page.on("console", (m) => console.log("console:", m.text()));
page.on("pageerror", (e) => console.log("error:", String(e)));
await page.goto(site);
await page.waitForFunction(() => /Pressione T/.test(window.y3d.text()), null, { timeout: 30000 });
await page.waitForTimeout(300);
await page.screenshot({ path: out + "/prompt.png" });
await page.keyboard.press("t");
await page.waitForFunction(() => window.y3d.polls >= 1, null, { timeout: 30000 });
await page.waitForTimeout(300);
await page.screenshot({ path: out + "/preview.png" });
await page.keyboard.press("Space");
await page.waitForFunction(() => window.y3d.polls >= 100, null, { timeout: 30000 });
await page.screenshot({ path: out + "/cube.png" });
console.log("title", await page.textContent("#title"));
await page.keyboard.press("Escape");
await page.waitForFunction(() => window.y3d.status.startsWith("ended"), null, { timeout: 30000 });
await page.waitForTimeout(300);
await page.screenshot({ path: out + "/credits.png" });
await browser.close();
server.close();
