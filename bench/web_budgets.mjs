// The browser build's budgets, measured in the headless chromium of its tests (WebGL 2 on
// SwiftShader, drawn by the processor): the title's first frame after opening the page,
// the compressed transfer of everything the page loads, frames in play on stage 100 at
// 1280 x 720 (median and 99th percentile of the page's own frame intervals), and the tab's
// memory in play there (the game's WebAssembly memory and the page's JavaScript heap).
// Prints each figure beside its budget (bench/budgets.json, "web") and exits 1 on a miss.
//   node bench/web_budgets.mjs BUILD_WEB_FOLDER
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../tools/web/serve.mjs";
import { Browser } from "../tests/web/devtools.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const budgets = JSON.parse(readFileSync(join(here, "budgets.json"), "utf8")).web;
const [folder] = process.argv.slice(2);

const dumpOf = async (page) => JSON.parse(await page.evaluate("window.twinorbsDump()"));
const hasScene = (state, name) => state.scenes.some((s) => s.name === name);

const server = await serve(folder, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await Browser.launch();
const figures = {};
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.send("Network.enable");
  let transfer = 0;
  browser.listeners.add((m) => {
    if (m.sessionId === page.sessionId && m.method === "Network.loadingFinished") transfer += m.params.encodedDataLength;
  });
  await page.send("Network.setCacheDisabled", { cacheDisabled: true });

  // The first frame with the title, as the game logs it (on the page's clock, which starts
  // when the browser began to open the page).
  await page.goto(`${base}?ads=never`);
  const line = await page.waitFor("the title", () => page.console.find((l) => l.startsWith("startup: the title is drawn")), 30000, 20);
  figures.firstTitleFrameMs = Number(line.match(/drawn (\d+) ms/)[1]);
  await new Promise((r) => setTimeout(r, 1000));
  figures.transferMB = transfer / 1e6;

  // Stage 100 in play: the intervals between the page's frames for five seconds.
  await page.goto(`${base}?ads=never&dump&play=100`);
  await page.waitFor("stage 100", async () => hasScene(await dumpOf(page), "1-100"), 30000);
  await new Promise((r) => setTimeout(r, 1500));
  const intervals = await page.evaluate(`new Promise((done) => {
    const times = []; const end = performance.now() + 5000;
    const f = (t) => { times.push(t); if (t < end) requestAnimationFrame(f); else done(times.slice(1).map((x, i) => x - times[i])); };
    requestAnimationFrame(f); })`);
  intervals.sort((a, b) => a - b);
  figures.stage100MedianMs = intervals[Math.floor(intervals.length / 2)];
  figures.stage100P99Ms = intervals[Math.min(intervals.length - 1, Math.floor(intervals.length * 0.99))];

  await new Promise((r) => setTimeout(r, 1000));
  const { usedSize } = await page.send("Runtime.getHeapUsage");
  const wasm = await page.evaluate("wasmMemory.buffer.byteLength");
  figures.tabMemoryMB = (usedSize + wasm) / 1e6;
} finally {
  await browser.close();
  server.close();
}

let missed = 0;
for (const [name, budget] of Object.entries(budgets)) {
  const value = figures[name];
  const ok = value !== undefined && value <= budget.max;
  if (!ok) missed++;
  console.log(`${ok ? "PASS" : "FAIL"}  ${name.padEnd(18)} ${value === undefined ? "-" : value.toFixed(1)} (budget ${budget.max}) ${budget.what}`);
}
process.exit(missed ? 1 : 0);
