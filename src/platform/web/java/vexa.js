// The Vexa ad SDK in the browser: the desktop's Java stand-in (java/.../Vexa.java) in
// JavaScript, with the same calls and reports. Fill, delays and failures come from a seeded
// profile, so that the same seed and the same calls give the same reports; every report
// comes later, from a timer (the page's stand-in for the SDK's thread). Where a phone would
// draw the ad, the SDK hands it to an AdPresenter; with none set, a full-screen ad closes by
// itself once its time has run, as if watched to the end.
(() => {
  const BANNER = 0, VIDEO = 2, POINT = 3, PRODUCTS = 4;
  const SERVER_CHANGE = -1, SERVER_STAGE = 1, SERVER_PRODUCT = 2, SERVER_TEST = 3;
  const NETWORK = "Vexa";
  const RECORDED_CALLS = 256;

  // java.util.Random's generator (48-bit linear congruential), so a seed draws what it
  // draws on the desktop. The 48 bits are kept as two halves of 24, which stay exact in
  // JavaScript's numbers through the multiplication.
  const HALF = 0x1000000, MUL_HI = 0x5de, MUL_LO = 0xece66d;
  class JavaRandom {
    constructor(seed) {
      // Java widens the int seed to a long (its sign fills the upper bits) before the xor.
      this.lo = (seed & 0xffffff) ^ MUL_LO;
      this.hi = (((seed >>> 24) & 0xff) | (seed < 0 ? 0xffff00 : 0)) ^ MUL_HI;
    }
    next31() {
      const low = this.lo * MUL_LO + 0xb;
      const carry = Math.floor(low / HALF);
      const hi = (this.hi * MUL_LO + this.lo * MUL_HI + carry) % HALF;
      this.lo = low % HALF;
      this.hi = hi;
      return this.hi * 128 + Math.floor(this.lo / 131072);  // the top 31 of the 48 bits
    }
    nextInt(bound) {
      if ((bound & -bound) === bound) return Math.floor((bound * this.next31()) / 0x80000000);
      let bits, value;
      do {
        bits = this.next31();
        value = bits % bound;
      } while (bits - value + (bound - 1) > 0x7fffffff);
      return value;
    }
  }

  const clamp = (v, low, high) => Math.max(low, Math.min(high, v));
  const isProduct = (p) => Number.isInteger(p) && p >= 0 && p < PRODUCTS;

  const sdk = {
    calls: [],
    random: new JavaRandom(1),
    fillPercent: 100,
    failPercent: 0,
    readyDelayMs: 200,
    showMs: 5000,
    rewardText: "Vexa Point",
    rewardCount: 10,
    presenter: null,
    listener: null,
    ready: new Array(PRODUCTS).fill(false),
    showing: new Array(PRODUCTS).fill(false),
    shownAt: new Array(PRODUCTS).fill(0),
    closes: new Array(PRODUCTS).fill(0),
    bannerUp: false,
    gravity: 0,
    server: SERVER_PRODUCT,
    session: 0,
    gameClock: false,
    clockMs: 0,
    timed: [],  // {due, order, task}, earliest first
    order: 0,

    record(call) {
      if (this.calls.length === RECORDED_CALLS) this.calls.shift();
      this.calls.push(call);
    },
    now() { return this.gameClock ? this.clockMs : performance.now(); },
    // Runs `task` `delayMs` from now on whichever clock rules.
    schedule(task, delayMs) {
      if (this.gameClock) {
        this.timed.push({ due: this.clockMs + Math.max(0, delayMs), order: this.order++, task });
        this.timed.sort((a, b) => a.due - b.due || a.order - b.order);
        return;
      }
      setTimeout(task, delayMs);
    },
    // Later, unless a new session began since: `change`, then `show`, then the report.
    post(delayMs, change, show, report) {
      const owner = this.session;
      this.schedule(() => {
        if (owner !== this.session) return;
        const target = this.listener;
        if (change) change();
        if (show) show();
        if (report && target) report(target);
      }, delayMs);
    },
    nextMedID(product) {
      this.closes[product]++;
      return `vexa-${product}-${this.closes[product]}`;
    },
    putUpBanner() {
      this.bannerUp = true;
      const at = this.gravity, p = this.presenter;
      this.post(0, null, p ? () => p.showBanner(at) : null, (l) => {
        l.onCreate(BANNER, true, "Banner shown");
        l.onSuccess(BANNER, "createAd", NETWORK);
      });
    },
    openFullScreen(product) {
      if (this.showing[product]) return;
      this.showing[product] = true;
      this.shownAt[product] = this.now();
      const p = this.presenter;
      const seconds = Math.floor((this.showMs + 999) / 1000);
      const what = product === POINT ? "Point window" : "Ad shown";
      this.post(0, null, p ? () => p.showAd(product, NETWORK, seconds) : null, (l) => {
        l.onCreate(product, true, what);
        l.onSuccess(product, "createAd", NETWORK);
      });
      if (!p) {
        const owner = this.session;
        this.schedule(() => this.finishFullScreen(owner, product, true), this.showMs);
      }
    },
    finishFullScreen(owner, product, watched) {
      if (owner !== this.session || !this.showing[product]) return;
      this.showing[product] = false;
      const medID = this.nextMedID(product);
      const target = this.listener;
      if (!target) return;
      if (watched && product === VIDEO) target.onReward(product, this.rewardText, this.rewardCount);
      target.onClose(product, medID);
    },
  };

  const instance = {
    javaClass: "com.tolvic.aos_vexa_sdk.Vexa",
    init(activity, adIds, listener) {
      const ok = activity !== null && Array.isArray(adIds) && adIds.length === 3;
      sdk.record(`init ${activity} [${(adIds || []).join(", ")}]`);
      sdk.listener = listener;
      const message = ok ? "Vexa initialized" : "Vexa needs the activity and three ad ids";
      sdk.post(sdk.readyDelayMs, null, null, (l) => l.onInit(ok, message));
    },
    readyAd(product, medID) {
      sdk.record(`readyAd ${product} ${medID}`);
      if (!sdk.listener) return;
      if (!isProduct(product)) {
        sdk.post(0, null, null, (l) => l.onError(product, "readyAd", `Unknown product ${product}`));
        return;
      }
      // Drawn here, in call order, so that the reports do not depend on timing.
      const failed = sdk.random.nextInt(100) < sdk.failPercent;
      const filled = !failed && sdk.random.nextInt(100) < sdk.fillPercent;
      sdk.post(sdk.readyDelayMs, () => { sdk.ready[product] = filled; }, null, (l) => {
        if (filled) l.onReady(product, true, "Ad ready");
        else if (failed) l.onReady(product, false, "Network error");
        else l.onError(product, "readyAd", "No fill");
      });
    },
    isReadyAd(product) { return isProduct(product) && sdk.ready[product]; },
    createAd(product) {
      sdk.record(`createAd ${product}`);
      if (!isProduct(product)) {
        sdk.post(0, null, null, (l) => l.onError(product, "createAd", `Unknown product ${product}`));
        return;
      }
      if (product === POINT) {
        sdk.openFullScreen(POINT);
        return;
      }
      if (!sdk.ready[product]) {
        sdk.post(0, null, null, (l) => l.onError(product, "createAd", "No ad ready"));
        return;
      }
      sdk.ready[product] = false;
      if (product === BANNER) sdk.putUpBanner();
      else sdk.openFullScreen(product);
    },
    setBannerGravity(mode) {
      sdk.record(`setBannerGravity ${mode}`);
      if (mode < 0 || mode > 2) {
        sdk.post(0, null, null, (l) => l.onError(BANNER, "setBannerGravity", `Unknown gravity ${mode}`));
        return;
      }
      sdk.gravity = mode;
      const p = sdk.presenter;
      if (sdk.bannerUp && p) sdk.post(0, null, () => p.showBanner(mode), null);
    },
    removeBanner() {
      sdk.record("removeBanner");
      if (!sdk.bannerUp) return;
      sdk.bannerUp = false;
      const medID = sdk.nextMedID(BANNER);
      const p = sdk.presenter;
      sdk.post(0, null, p ? () => p.hideBanner() : null, (l) => l.onClose(BANNER, medID));
    },
    createPointWindow() {
      sdk.record("createPointWindow");
      sdk.openFullScreen(POINT);
    },
    setServer(server) {
      sdk.record(`setServer ${server}`);
      if (server === SERVER_CHANGE) sdk.server = sdk.server === SERVER_TEST ? SERVER_STAGE : sdk.server + 1;
      else if (server >= SERVER_STAGE && server <= SERVER_TEST) sdk.server = server;
    },
    getServer() { return sdk.server; },
    // The player closed a full-screen ad; a video pays out when its countdown had run.
    closeAd(product) {
      sdk.record(`closeAd ${product}`);
      if (!isProduct(product) || !sdk.showing[product]) return;
      const watched = sdk.now() - sdk.shownAt[product] >= sdk.showMs;
      const owner = sdk.session;
      sdk.schedule(() => sdk.finishFullScreen(owner, product, watched), 0);
    },
    clickAd(product) {
      sdk.record(`clickAd ${product}`);
      if (isProduct(product) && (sdk.showing[product] || (product === BANNER && sdk.bannerUp)))
        sdk.post(0, null, null, (l) => l.onClick(product));
    },
  };

  Module.twinorbsJava.defineClass("com.tolvic.aos_vexa_sdk.Vexa", {
    BANNER, INTERSTITIAL: 1, VIDEO, POINT, SERVER_CHANGE, SERVER_STAGE, SERVER_PRODUCT, SERVER_TEST,
    getInstance: () => instance,
    setProfile(seed, fill, fail, readyDelay, show) {
      sdk.session++;
      sdk.random = new JavaRandom(seed);
      sdk.fillPercent = clamp(fill, 0, 100);
      sdk.failPercent = clamp(fail, 0, 100);
      sdk.readyDelayMs = Math.max(0, readyDelay);
      sdk.showMs = Math.max(0, show);
      sdk.ready.fill(false);
      sdk.showing.fill(false);
      sdk.closes.fill(0);
      sdk.bannerUp = false;
    },
    setReward(text, count) {
      sdk.rewardText = text;
      sdk.rewardCount = count;
    },
    setPresenter(presenter) { sdk.presenter = presenter; },
    useGameClock() { sdk.gameClock = true; },
    // Moves the game's clock on; what falls due runs, in time order, before this returns.
    advanceClock(ms) {
      if (!sdk.gameClock) return;
      sdk.clockMs += Math.max(0, ms);
      while (sdk.timed.length && sdk.timed[0].due <= sdk.clockMs) sdk.timed.shift().task();
    },
    calls: () => sdk.calls.slice(),
    clearCalls() { sdk.calls.length = 0; },
  });
  Module.twinorbsJava.defineInterface("com.tolvic.aos_vexa_sdk.AdPresenter", ["showAd", "showBanner", "hideBanner"]);
  Module.twinorbsJava.defineInterface("com.tolvic.aos_vexa_sdk.listener.IListenerVexa",
    ["onInit", "onSuccess", "onError", "onReady", "onCreate", "onReward", "onClick", "onClose"]);
})();
