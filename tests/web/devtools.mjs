// A small client of Chrome's DevTools protocol over a pipe: starts Debian's chromium
// headless (WebGL 2 on SwiftShader, which draws on the processor) and drives its pages.
// No WebSocket and no browser download: the protocol's messages run over the browser's
// file descriptors 3 and 4, one JSON message per NUL-terminated line.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export class Browser {
  // Starts the browser; `profile` is its user data folder (a fresh one when not given),
  // where pages keep their local storage across reloads and closed tabs.
  static async launch({ executable = "chromium", extraArgs = [] } = {}) {
    const profile = mkdtempSync(join(tmpdir(), "twinorbs-chromium-"));
    const args = [
      "--headless=new", "--remote-debugging-pipe", "--no-first-run", "--no-default-browser-check",
      "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
      "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows", "--autoplay-policy=user-gesture-required",
      `--user-data-dir=${profile}`, ...extraArgs,
    ];
    // The machine's root user (CI's containers) needs chromium's sandbox off.
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const child = spawn(executable, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const browser = new Browser(child, profile);
    await browser.send("Target.setDiscoverTargets", { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.stderr = "";
    child.stderr.on("data", (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    let buffer = "";
    child.stdio[4].on("data", (chunk) => {
      buffer += chunk.toString("utf8");
      let end;
      while ((end = buffer.indexOf("\0")) >= 0) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        this.receive(message);
      }
    });
    this.exited = new Promise((resolve) => child.once("exit", resolve));
    this.exited.then(() => {
      for (const { reject } of this.pending.values()) reject(new Error("the browser ended\n" + this.stderr));
      this.pending.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.pending.get(message.id);
      if (!call) return;
      this.pending.delete(message.id);
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // A new tab, attached, with its page and runtime events on.
  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), new Promise((r) => setTimeout(r, 3000))]);
    } catch {
      // already gone
    }
    if (this.child.exitCode === null) this.child.kill("SIGKILL");
    await this.exited;
    // The browser's helpers may still be writing into the profile for a moment after it ends.
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];  // every console line of the page, in order
    this.errors = [];   // uncaught exceptions
    browser.listeners.add((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === "Runtime.consoleAPICalled")
        this.console.push(m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" "));
      if (m.method === "Runtime.exceptionThrown") this.errors.push(m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text);
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  // Phone-like: `mobile` with touch; else a desktop window with a mouse.
  async setViewport({ width, height, deviceScaleFactor = 1, mobile = false }) {
    await this.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor, mobile });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: mobile, maxTouchPoints: mobile ? 5 : 1 });
  }

  async goto(url) {
    this.console.length = 0;
    await this.send("Page.navigate", { url });
  }

  async reload() {
    this.console.length = 0;
    await this.send("Page.reload", { ignoreCache: false });
  }

  // The value of a JavaScript expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    return result.value;
  }

  // Waits until `check()` returns something truthy, which it then returns.
  async waitFor(what, check, timeoutMs = 20000, pollMs = 100) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      let value;
      try {
        value = await check();
      } catch {
        value = undefined;
      }
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}\n  page log:\n    ${this.console.slice(-15).join("\n    ")}`);
      await new Promise((r) => setTimeout(r, pollMs));
    }
  }

  // Touches in CSS pixels: each finger `{id, x, y}`; phases "touchStart", "touchMove",
  // "touchEnd" (with the fingers still down after it).
  touch(type, points) { return this.send("Input.dispatchTouchEvent", { type, touchPoints: points }); }

  async key(key, code, keyCode) {
    for (const type of ["rawKeyDown", "keyUp"])
      await this.send("Input.dispatchKeyEvent", { type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  }

  mouse(type, x, y) { return this.send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 }); }

  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }

  async close() { await this.browser.send("Target.closeTarget", { targetId: this.targetId }); }
}
