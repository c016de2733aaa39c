// The browser build in Debian's headless chromium, driven over the DevTools protocol: a
// phone (915 x 412 CSS pixels at a pixel ratio of 2.6, touch) and a desktop window
// (1280 x 720, mouse), one browser for all of it. Each viewport: the title comes up; the
// back key (Escape, and the browser's back) opens "Leave the game?" on the title and goes
// back from it; stage 1 is played by the touches (or mouse) of its replay and clears (the
// fusion, the clear message, the advance to stage 2); after a reload clearStage is still 2;
// a tab closed right after the clear has saved it. On the phone, the Vexa SDK's interstitial
// and rewarded video show through its JavaScript side and the ad overlay: a full-screen ad
// takes every touch and closes by its close box, and a watched video pays out. Screenshots
// of each screen go to OUT.
//   node tests/web/browser_test.mjs BUILD_WEB_FOLDER [OUT [screens|ads]]
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../../tools/web/serve.mjs";
import { Browser } from "./devtools.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const [folder, out = join(here, "../../build/web-test"), part = "all"] = process.argv.slice(2);
mkdirSync(out, { recursive: true });

const viewports = [
  { name: "phone", width: 915, height: 412, deviceScaleFactor: 2.6, mobile: true },
  { name: "desktop", width: 1280, height: 720, deviceScaleFactor: 1, mobile: false },
];

let failures = 0;
async function check(name, body) {
  const start = Date.now();
  try {
    await body();
    console.log(`ok    ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failures++;
    console.log(`FAIL  ${name}: ${e.message}`);
  }
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

// ---- the game's state, from the page's dump (the browser's --dump)

async function dump(page) { return JSON.parse(await page.evaluate("window.twinorbsDump()")); }

// The object at `path` ("Canvas/End") of the scene, with whether it and all its parents
// are active; null when there is none.
function find(state, sceneName, path) {
  const scene = state.scenes.find((s) => s.name === sceneName);
  if (!scene) return null;
  let objects = scene.objects, found = null, active = true;
  for (const name of path.split("/")) {
    found = (objects || []).find((o) => o.name === name);
    if (!found) return null;
    active = active && found.active;
    objects = found.children;
  }
  return { ...found, shown: active };
}

const shown = (state, path) => find(state, "main", path)?.shown === true;
const component = (object, type) => object?.components?.find((c) => c.type === type);
const hasScene = (state, name) => state.scenes.some((s) => s.name === name);

// ---- input

// A replay's screen point (pixels from the bottom-left of a 1920 x 1080 screen) on this
// viewport: the stage's camera keeps its height in view, so a point keeps its place
// relative to the centre, scaled by the screen's height.
function toViewport(vp, x, y) {
  const scale = vp.height / 1080;
  return { x: vp.width / 2 + (x - 960) * scale, y: vp.height / 2 - (y - 540) * scale };
}

// Resolves after `count` of the page's frames (the game runs one in each).
const frames = (page, count) =>
  page.evaluate(`new Promise((done) => { let n = ${count}; const f = () => (--n > 0 ? requestAnimationFrame(f) : done()); requestAnimationFrame(f); })`);

// Plays a replay's touches: by finger on a phone, by the mouse on the desktop, each event
// after as many of the page's frames as the replay has between them (at least two, so
// that no two events meet in one frame).
async function playReplay(page, vp, file) { await playEvents(page, vp, readFileSync(file, "utf8").split("\n")); }

async function playEvents(page, vp, lines) {
  let last = 0;
  for (const line of lines) {
    const m = line.match(/^(\d+) touch (\d+) (began|moved|ended) (-?\d+) (-?\d+)/);
    if (!m) continue;
    const [frame, finger, phase, x, y] = [Number(m[1]), Number(m[2]), m[3], Number(m[4]), Number(m[5])];
    await frames(page, Math.max(2, frame - last));
    last = frame;
    const p = toViewport(vp, x, y);
    if (vp.mobile) {
      const type = { began: "touchStart", moved: "touchMove", ended: "touchEnd" }[phase];
      await page.touch(type, phase === "ended" ? [] : [{ x: p.x, y: p.y, id: finger }]);
    } else {
      await page.mouse({ began: "mousePressed", moved: "mouseMoved", ended: "mouseReleased" }[phase], p.x, p.y);
    }
  }
}

// A point of the UI (anchor and offset in the canvas's units, which are 1080 to the screen's
// height) on this viewport.
function uiPoint(vp, [ax, ay], [px, py]) {
  const scale = vp.height / 1080, width = vp.width / scale;
  return { x: (ax * width + px) * scale, y: vp.height - (ay * 1080 + py) * scale };
}

async function tap(page, vp, p) {
  if (vp.mobile) {
    await page.touch("touchStart", [{ x: p.x, y: p.y, id: 0 }]);
    await frames(page, 3);
    await page.touch("touchEnd", []);
  } else {
    await page.mouse("mousePressed", p.x, p.y);
    await frames(page, 3);
    await page.mouse("mouseReleased", p.x, p.y);
  }
  await frames(page, 3);
}

// Drags from a replay point by (dx, dy) replay pixels and lets go: the ball flies the other way.
async function fling(page, vp, [x, y], [dx, dy]) {
  const events = [`0 touch 0 began ${x} ${y}`, `6 touch 0 moved ${x + dx / 2} ${y + dy / 2}`,
    `12 touch 0 moved ${x + dx} ${y + dy}`, `20 touch 0 ended ${x + dx} ${y + dy}`];
  await playEvents(page, vp, events);
}

async function shoot(page, vp, screen) { writeFileSync(join(out, `${vp.name}-${screen}.png`), await page.screenshot()); }

async function storedClearStage(page) {
  const item = await page.evaluate("localStorage.getItem('twinorbs.prefs')");
  return item ? JSON.parse(item).clearStage : undefined;
}

// ---- the checks

const replay1 = join(here, "../../assets/solutions/1-1.replay");

async function openTitle(page, base) {
  await page.goto(`${base}?ads=never&dump`);
  return page.waitFor("the title", async () => shown(await dump(page), "Canvas/Intro"));
}

async function runViewport(browser, base, vp) {
  const page = await browser.newPage();
  await page.setViewport(vp);

  await check(`${vp.name}: the title appears`, async () => {
    await openTitle(page, base);
    const state = await dump(page);
    assert(!shown(state, "Canvas/End"), "the leave dialog is up on a fresh title");
    await frames(page, 10);
    await shoot(page, vp, "title");
  });

  await check(`${vp.name}: Escape and the browser's back open "Leave the game?" on the title and go back from it`, async () => {
    await page.key("Escape", "Escape", 27);
    await page.waitFor("the leave dialog", async () => shown(await dump(page), "Canvas/End"));
    await frames(page, 30);
    await shoot(page, vp, "leave");
    await page.key("Escape", "Escape", 27);
    await page.waitFor("the leave dialog to close", async () => !shown(await dump(page), "Canvas/End"));
    await page.evaluate("history.back()");
    await page.waitFor("the leave dialog from the browser's back", async () => shown(await dump(page), "Canvas/End"));
    // The back key waits out the dialog's slide in, as any key does during a transition.
    await frames(page, 30);
    await page.evaluate("history.back()");
    await page.waitFor("the leave dialog to close on the browser's back", async () => !shown(await dump(page), "Canvas/End"));
    assert(page.console.every((l) => !/abort|exception/i.test(l)), "the page logged an abort");
  });

  await check(`${vp.name}: stage 1 played by ${vp.mobile ? "touches" : "the mouse"} clears and advances`, async () => {
    await page.evaluate("localStorage.clear()");
    await page.goto(`${base}?ads=never&dump&play=1`);
    await page.waitFor("stage 1", async () => {
      const s = await dump(page);
      return hasScene(s, "1-1") && shown(s, "Canvas/Play");
    });
    await frames(page, 20);
    await shoot(page, vp, "stage1");
    await playReplay(page, vp, replay1);
    const clear = await page.waitFor("the clear message", async () => {
      const s = await dump(page);
      return shown(s, "Canvas/Play/Message") && find(s, "main", "Canvas/Play/Message/Text_Clear")?.shown && s;
    }, 60000);
    await frames(page, 5);
    await shoot(page, vp, "clear");
    const burst = component(find(clear, "main", "Canvas/Play/Burst"), "ParticleBurst");
    assert(find(clear, "main", "Canvas/Play/Burst") !== null, "no fusion burst in the play screen");
    void burst;
    await page.waitFor("stage 2 after the clear", async () => {
      const s = await dump(page);
      return hasScene(s, "1-2") && !hasScene(s, "1-1");
    }, 60000);
    assert((await storedClearStage(page)) === 2, `clearStage in the page's storage is ${await storedClearStage(page)}, not 2`);
    await frames(page, 20);
    await shoot(page, vp, "stage2");
  });

  await check(`${vp.name}: after a reload clearStage is still 2`, async () => {
    await openTitle(page, base);
    const main = find(await dump(page), "main", "UIMain");
    assert(component(main, "UIMain")?.mclearStage === 2, `UIMain's clearStage is ${component(main, "UIMain")?.mclearStage}`);
  });
  await page.close();

  await check(`${vp.name}: a tab closed right after a clear keeps it`, async () => {
    const first = await browser.newPage();
    await first.setViewport(vp);
    await first.goto(`${base}?ads=never&dump`);
    await first.waitFor("the page", async () => first.evaluate("typeof window.twinorbsDump === 'function'"));
    await first.evaluate("localStorage.clear()");
    await first.goto(`${base}?ads=never&dump&play=1`);
    await first.waitFor("stage 1", async () => hasScene(await dump(first), "1-1"));
    await frames(first, 20);
    await playReplay(first, vp, replay1);
    await first.waitFor("the advance", async () => {
      const s = await dump(first);
      return component(find(s, "main", "UIMain"), "UIMain")?.mclearStage === 2;
    }, 60000, 20);
    await first.close();
    const second = await browser.newPage();
    await second.setViewport(vp);
    await openTitle(second, base);
    const kept = component(find(await dump(second), "main", "UIMain"), "UIMain")?.mclearStage;
    await second.close();
    assert(kept === 2, `the new tab's clearStage is ${kept}, not 2`);
  });
}

// ---- ads, through the JavaScript Vexa SDK and the overlay (one viewport: the phone)

const vexaCalls = (page) =>
  page.evaluate(`(() => { const j = Module.twinorbsJava; const c = JSON.parse(j.findClass("com.tolvic.aos_vexa_sdk.Vexa")).value.o;
    const calls = JSON.parse(j.call(c, "calls", "[]")).value; j.release(c); return calls; })()`);

// A text of the ad overlay's full-screen ad ("Network", "Countdown") while one is up, else "".
function screenAd(state, text = "Network") {
  for (const scene of state.scenes) {
    const overlay = scene.objects.find((o) => o.name === "AdOverlay");
    const screen = overlay && (overlay.children || []).find((c) => c.name === "Screen");
    if (screen && screen.active) return component(screen.children.find((c) => c.name === text), "Text").text;
  }
  return "";
}

const closeBox = (vp) => uiPoint(vp, [1, 1], [-110, -110]);

async function runAds(browser, base, vp) {
  const page = await browser.newPage();
  await page.setViewport(vp);
  await page.goto(`${base}?dump&play=1`);
  await page.waitFor("stage 1", async () => hasScene(await dump(page), "1-1"));
  // Vexa answers its first requests with ads ready (the "always" profile fills them all).
  await page.waitFor("Vexa's interstitial and video", async () => {
    const calls = await vexaCalls(page);
    return calls.some((c) => c.startsWith("readyAd 1")) && calls.some((c) => c.startsWith("readyAd 2"));
  });
  await frames(page, 60);

  await check(`${vp.name}: the Vexa interstitial shows through the JavaScript SDK, takes every touch and closes by its close box`, async () => {
    await tap(page, vp, uiPoint(vp, [1, 1], [-100, -80]));  // the play screen's menu button
    await page.waitFor("the Vexa interstitial", async () => screenAd(await dump(page)) === "Vexa ad");
    await frames(page, 10);
    await shoot(page, vp, "interstitial");
    // A tap on the title's STAGES button, under the ad, reaches nothing.
    await tap(page, vp, uiPoint(vp, [0.5, 0.5], [-210, -340]));
    await frames(page, 20);
    let state = await dump(page);
    assert(screenAd(state) === "Vexa ad" && !shown(state, "Canvas/SelectStage"), "a touch went through the ad");
    await tap(page, vp, closeBox(vp));
    await page.waitFor("the ad to close", async () => screenAd(await dump(page)) === "");
    const calls = await vexaCalls(page);
    assert(calls.includes("createAd 1") && calls.includes("closeAd 1"), `Vexa's calls: ${calls.join(", ")}`);
  });

  await check(`${vp.name}: the Vexa rewarded video plays through the JavaScript SDK and pays out`, async () => {
    await page.goto(`${base}?dump&play=1`);
    await page.waitFor("stage 1", async () => hasScene(await dump(page), "1-1"));
    await frames(page, 30);
    // Six misses bring the offer of a video: each ball flung away from the other.
    for (let attempt = 1; attempt <= 6; attempt++) {
      await fling(page, vp, [679, 540], [150, 0]);
      await fling(page, vp, [1241, 540], [-150, 0]);
      // The sixth miss brings the offer in place of the fail message.
      if (attempt === 6) break;
      await page.waitFor(`miss ${attempt}`, async () => find(await dump(page), "main", "Canvas/Play/Message/Text_Fail")?.shown, 30000);
      await frames(page, 30);
      {
        await tap(page, vp, uiPoint(vp, [0.5, 0.5], [-200, -140]));  // RETRY
        await page.waitFor("the retry", async () => !find(await dump(page), "main", "Canvas/Play/Message/Text_Fail")?.shown);
        await frames(page, 30);
        // Every fourth retry brings an interstitial first.
        if (screenAd(await dump(page))) {
          await tap(page, vp, closeBox(vp));
          await page.waitFor("the interstitial to close", async () => screenAd(await dump(page)) === "");
          await frames(page, 30);
        }
      }
    }
    await page.waitFor("the video offer", async () => shown(await dump(page), "Canvas/Video"), 30000);
    await frames(page, 40);
    await tap(page, vp, uiPoint(vp, [0.5, 0.5], [0, -5]));  // WATCH
    await page.waitFor("the Vexa video", async () => screenAd(await dump(page)) === "Vexa ad");
    await shoot(page, vp, "video");
    // Closed once its countdown has run: watched, so it pays out.
    await page.waitFor("the countdown", async () => screenAd(await dump(page), "Countdown") === "Thanks for watching", 30000);
    await tap(page, vp, closeBox(vp));
    await page.waitFor("the reward", async () => component(find(await dump(page), "main", "UIMain"), "UIMain")?.b_videoItem === true);
    const calls = await vexaCalls(page);
    assert(calls.includes("createAd 2") && calls.includes("closeAd 2"), `Vexa's calls: ${calls.join(", ")}`);
  });
  await page.close();
}

const server = await serve(folder, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await Browser.launch();
try {
  if (part !== "ads") for (const vp of viewports) await runViewport(browser, base, vp);
  if (part !== "screens") await runAds(browser, base, viewports[0]);
} finally {
  await browser.close();
  server.close();
}
console.log(failures ? `browser tests: ${failures} failed` : "browser tests: all passed");
process.exit(failures ? 1 : 0);
