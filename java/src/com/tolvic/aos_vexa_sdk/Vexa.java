package com.tolvic.aos_vexa_sdk;

import com.tolvic.aos_vexa_sdk.listener.IListenerVexa;
import com.twinorbs.player.GameActivity;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.PriorityQueue;
import java.util.Random;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

/**
 * The Vexa ad SDK as the game meets it on the desktop and in tests: the real SDK's calls and
 * reports, with fill, delays and failures taken from a seeded profile, so that the same seed
 * and the same calls give the same reports. Every report comes on the SDK's own thread.
 *
 * <p>Where a phone would draw the ad, the SDK hands it to an {@link AdPresenter}; with none
 * set, a full-screen ad closes by itself once its time has run, as if watched to the end.
 *
 * <p>Its delays run on the wall clock, or on a clock the game drives ({@link #useGameClock}):
 * a headless run, much faster than real time, then meets the SDK's reports at the same game
 * time as a window would, and the same input gives the same reports.
 */
public final class Vexa {
  public static final int BANNER = 0;
  public static final int INTERSTITIAL = 1;
  public static final int VIDEO = 2;
  public static final int POINT = 3;

  public static final int SERVER_CHANGE = -1;
  public static final int SERVER_STAGE = 1;
  public static final int SERVER_PRODUCT = 2;
  public static final int SERVER_TEST = 3;

  private static final String NETWORK = "Vexa";
  private static final int PRODUCTS = 4;
  // The record of calls is for looking back at a session, not an archive: old lines drop.
  private static final int RECORDED_CALLS = 256;

  private static final Vexa INSTANCE = new Vexa();

  private final ScheduledExecutorService worker =
      Executors.newSingleThreadScheduledExecutor(
          task -> {
            Thread thread = new Thread(task, "vexa-sdk");
            thread.setDaemon(true);
            return thread;
          });

  // Everything below is guarded by this object's lock.
  private final ArrayDeque<String> calls = new ArrayDeque<>();
  private Random random = new Random(1);
  private int fillPercent = 100;
  private int failPercent = 0;
  private int readyDelayMs = 200;
  private int showMs = 5000;
  private String rewardText = "Vexa Point";
  private int rewardCount = 10;
  private AdPresenter presenter;
  private IListenerVexa listener;
  private final boolean[] ready = new boolean[PRODUCTS];
  private final boolean[] showing = new boolean[PRODUCTS];
  private final long[] shownAtNanos = new long[PRODUCTS];
  private final int[] closes = new int[PRODUCTS];
  private boolean bannerUp;
  private int gravity = 0;
  private int server = SERVER_PRODUCT;
  // A new profile starts a new session: work queued under an older one is dropped.
  private int session;
  // The game's clock, when it drives one: milliseconds it has advanced, and the work
  // waiting for a time on it, earliest first (in the order it was asked for at one time).
  private boolean gameClock;
  private long clockMs;
  private long timedOrder;
  private final PriorityQueue<Timed> timed =
      new PriorityQueue<>(
          (a, b) -> a.dueMs != b.dueMs ? Long.compare(a.dueMs, b.dueMs) : Long.compare(a.order, b.order));

  private static final class Timed {
    final long dueMs;
    final long order;
    final Runnable task;

    Timed(long dueMs, long order, Runnable task) {
      this.dueMs = dueMs;
      this.order = order;
      this.task = task;
    }
  }

  private Vexa() {}

  public static Vexa getInstance() {
    return INSTANCE;
  }

  // ---- The simulation's controls, set by the game or a test ---------------------------------

  /**
   * Starts a new session with this behaviour: a prepared ad is filled with {@code fillPercent}
   * chance, preparation fails outright with {@code failPercent} chance, preparing takes
   * {@code readyDelayMs}, and a full-screen ad runs {@code showMs}. Prepared and showing ads of
   * the old session are forgotten; the listener, the server and the gravity stay.
   */
  public static void setProfile(
      int seed, int fillPercent, int failPercent, int readyDelayMs, int showMs) {
    INSTANCE.applyProfile(seed, fillPercent, failPercent, readyDelayMs, showMs);
  }

  /** The reward that a watched video pays out. */
  public static void setReward(String text, int count) {
    synchronized (INSTANCE) {
      INSTANCE.rewardText = text;
      INSTANCE.rewardCount = count;
    }
  }

  /** Who draws the ads; null lets full-screen ads close by themselves. */
  public static void setPresenter(AdPresenter presenter) {
    synchronized (INSTANCE) {
      INSTANCE.presenter = presenter;
    }
  }

  /**
   * From now on the SDK's delays run on the clock {@link #advanceClock} moves, not on the wall
   * clock. Work already waiting on the wall clock keeps to it.
   */
  public static void useGameClock() {
    synchronized (INSTANCE) {
      INSTANCE.gameClock = true;
    }
  }

  /**
   * Moves the game's clock on by {@code ms}; what falls due runs on the SDK's thread, in time
   * order, before this returns. Nothing happens while the wall clock rules.
   */
  public static void advanceClock(int ms) {
    INSTANCE.advance(ms);
  }

  /** The calls the SDK received, oldest first, one line each ("setServer 3"). */
  public static String[] calls() {
    synchronized (INSTANCE) {
      return INSTANCE.calls.toArray(new String[0]);
    }
  }

  public static void clearCalls() {
    synchronized (INSTANCE) {
      INSTANCE.calls.clear();
    }
  }

  // ---- The SDK --------------------------------------------------------------------------------

  public void init(GameActivity activity, String[] adIds, IListenerVexa listener) {
    boolean ok = activity != null && adIds != null && adIds.length == 3;
    synchronized (this) {
      record("init " + activity + " " + Arrays.toString(adIds));
      this.listener = listener;
    }
    String message = ok ? "Vexa initialized" : "Vexa needs the activity and three ad ids";
    post(readyDelay(), null, null, l -> l.onInit(ok, message));
  }

  public void readyAd(int product, String medID) {
    boolean filled;
    boolean failed;
    synchronized (this) {
      record("readyAd " + product + " " + medID);
      if (listener == null) {
        return;
      }
      if (!isProduct(product)) {
        post(0, null, null, l -> l.onError(product, "readyAd", "Unknown product " + product));
        return;
      }
      // Drawn here, in call order, so that the reports do not depend on thread timing.
      failed = random.nextInt(100) < failPercent;
      filled = !failed && random.nextInt(100) < fillPercent;
    }
    post(
        readyDelay(),
        () -> ready[product] = filled,
        null,
        l -> {
          if (filled) {
            l.onReady(product, true, "Ad ready");
          } else if (failed) {
            l.onReady(product, false, "Network error");
          } else {
            l.onError(product, "readyAd", "No fill");
          }
        });
  }

  public synchronized boolean isReadyAd(int product) {
    return isProduct(product) && ready[product];
  }

  public void createAd(int product) {
    synchronized (this) {
      record("createAd " + product);
      if (!isProduct(product)) {
        post(0, null, null, l -> l.onError(product, "createAd", "Unknown product " + product));
        return;
      }
      if (product == POINT) {
        openFullScreen(POINT);
        return;
      }
      if (!ready[product]) {
        post(0, null, null, l -> l.onError(product, "createAd", "No ad ready"));
        return;
      }
      ready[product] = false;
      if (product == BANNER) {
        putUpBanner();
      } else {
        openFullScreen(product);
      }
    }
  }

  public void setBannerGravity(int mode) {
    synchronized (this) {
      record("setBannerGravity " + mode);
      if (mode < 0 || mode > 2) {
        post(0, null, null, l -> l.onError(BANNER, "setBannerGravity", "Unknown gravity " + mode));
        return;
      }
      gravity = mode;
      AdPresenter p = presenter;
      if (bannerUp && p != null) {
        post(0, null, () -> p.showBanner(mode), null);
      }
    }
  }

  public void removeBanner() {
    synchronized (this) {
      record("removeBanner");
      if (!bannerUp) {
        return;
      }
      bannerUp = false;
      String medID = nextMedID(BANNER);
      AdPresenter p = presenter;
      post(0, null, p == null ? null : p::hideBanner, l -> l.onClose(BANNER, medID));
    }
  }

  public synchronized void createPointWindow() {
    record("createPointWindow");
    openFullScreen(POINT);
  }

  public synchronized void setServer(int server) {
    record("setServer " + server);
    if (server == SERVER_CHANGE) {
      this.server = this.server == SERVER_TEST ? SERVER_STAGE : this.server + 1;
    } else if (server >= SERVER_STAGE && server <= SERVER_TEST) {
      this.server = server;
    }
  }

  public synchronized int getServer() {
    return server;
  }

  // ---- What the desktop's ad screens tell the SDK ----------------------------------------------

  /** The player closed a full-screen ad; a video pays out when its countdown had run. */
  public void closeAd(int product) {
    synchronized (this) {
      record("closeAd " + product);
      if (!isProduct(product) || !showing[product]) {
        return;
      }
      boolean watched = nowNanos() - shownAtNanos[product] >= showMs * 1_000_000L;
      int owner = session;
      schedule(() -> finishFullScreen(owner, product, watched), 0);
    }
  }

  /** The player tapped a showing ad or the banner. */
  public synchronized void clickAd(int product) {
    record("clickAd " + product);
    boolean onScreen = isProduct(product) && (showing[product] || (product == BANNER && bannerUp));
    if (onScreen) {
      post(0, null, null, l -> l.onClick(product));
    }
  }

  // ---- Inside -----------------------------------------------------------------------------------

  private interface Report {
    void to(IListenerVexa listener);
  }

  private synchronized void applyProfile(
      int seed, int fill, int fail, int readyDelay, int show) {
    session++;
    random = new Random(seed);
    fillPercent = clamp(fill, 0, 100);
    failPercent = clamp(fail, 0, 100);
    readyDelayMs = Math.max(0, readyDelay);
    showMs = Math.max(0, show);
    Arrays.fill(ready, false);
    Arrays.fill(showing, false);
    Arrays.fill(closes, 0);
    bannerUp = false;
  }

  // On the SDK's thread, unless a new session began since: runs `change` under the lock, then
  // `show` and the report outside it, so that the presenter and the listener may call straight
  // back into the SDK from any thread.
  private void post(long delayMs, Runnable change, Runnable show, Report report) {
    int owner;
    synchronized (this) {
      owner = session;
    }
    schedule(
        () -> {
          IListenerVexa target;
          synchronized (this) {
            if (owner != session) {
              return;
            }
            target = listener;
          }
          if (change != null) {
            synchronized (this) {
              change.run();
            }
          }
          if (show != null) {
            show.run();
          }
          if (report != null && target != null) {
            report.to(target);
          }
        },
        delayMs);
  }

  // Runs `task` on the SDK's thread `delayMs` from now, on whichever clock rules.
  private void schedule(Runnable task, long delayMs) {
    synchronized (this) {
      if (gameClock) {
        timed.add(new Timed(clockMs + Math.max(0, delayMs), timedOrder++, task));
        return;
      }
    }
    worker.schedule(task, delayMs, TimeUnit.MILLISECONDS);
  }

  private void advance(int ms) {
    List<Runnable> due = new ArrayList<>();
    synchronized (this) {
      if (!gameClock) {
        return;
      }
      clockMs += Math.max(0, ms);
      while (!timed.isEmpty() && timed.peek().dueMs <= clockMs) {
        due.add(timed.poll().task);
      }
    }
    if (due.isEmpty()) {
      return;
    }
    try {
      worker.submit(() -> due.forEach(Runnable::run)).get();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    } catch (ExecutionException e) {
      // A listener that threw has said so through the bridge; the clock goes on.
    }
  }

  private synchronized long nowNanos() {
    return gameClock ? clockMs * 1_000_000L : System.nanoTime();
  }

  private void putUpBanner() {
    bannerUp = true;
    int at = gravity;
    AdPresenter p = presenter;
    post(0, null, p == null ? null : () -> p.showBanner(at), l -> {
      l.onCreate(BANNER, true, "Banner shown");
      l.onSuccess(BANNER, "createAd", NETWORK);
    });
  }

  private void openFullScreen(int product) {
    if (showing[product]) {
      return;
    }
    showing[product] = true;
    shownAtNanos[product] = nowNanos();
    AdPresenter p = presenter;
    int seconds = (showMs + 999) / 1000;
    String what = product == POINT ? "Point window" : "Ad shown";
    post(0, null, p == null ? null : () -> p.showAd(product, NETWORK, seconds), l -> {
      l.onCreate(product, true, what);
      l.onSuccess(product, "createAd", NETWORK);
    });
    if (p == null) {
      int owner = session;
      schedule(() -> finishFullScreen(owner, product, true), showMs);
    }
  }

  private void finishFullScreen(int owner, int product, boolean watched) {
    IListenerVexa target;
    String medID;
    boolean pays;
    String reward;
    int count;
    synchronized (this) {
      if (owner != session || !showing[product]) {
        return;
      }
      showing[product] = false;
      medID = nextMedID(product);
      pays = watched && product == VIDEO;
      reward = rewardText;
      count = rewardCount;
      target = listener;
    }
    if (target == null) {
      return;
    }
    if (pays) {
      target.onReward(product, reward, count);
    }
    target.onClose(product, medID);
  }

  private String nextMedID(int product) {
    closes[product]++;
    return "vexa-" + product + "-" + closes[product];
  }

  private synchronized int readyDelay() {
    return readyDelayMs;
  }

  private void record(String call) {
    if (calls.size() == RECORDED_CALLS) {
      calls.removeFirst();
    }
    calls.addLast(call);
  }

  private static boolean isProduct(int product) {
    return product >= 0 && product < PRODUCTS;
  }

  private static int clamp(int value, int low, int high) {
    return Math.max(low, Math.min(high, value));
  }
}
