package com.twinorbs.probe;

import java.util.ArrayList;
import java.util.List;
import java.util.StringJoiner;

/** What the bridge tests call: one member for each kind of value that crosses. */
public final class Probe {
  public static boolean flag = true;
  public static int answer = 42;
  public static String greeting = "안녕하세요, café";
  public static String[] colours = {"red", "초록"};
  public static Object nothing = null;
  public int instanceField = 7;

  private static int touches;

  private Probe() {}

  public static synchronized void touch() {
    touches++;
  }

  public static synchronized int touches() {
    return touches;
  }

  public static boolean isEven(int n) {
    return n % 2 == 0;
  }

  public static int add(int a, int b) {
    return a + b;
  }

  public static String echo(String s) {
    return s;
  }

  public static String nullString() {
    return null;
  }

  public static boolean isNull(Object o) {
    return o == null;
  }

  public static String[] split(String s) {
    return s.isEmpty() ? new String[0] : s.split(",", -1);
  }

  public static String join(String[] parts) {
    return String.join("|", parts);
  }

  public static Counter counter(String label) {
    return new Counter(label);
  }

  public static String labelOf(Counter c) {
    return c.label();
  }

  public static String pick(int n) {
    return "int";
  }

  public static String pick(boolean b) {
    return "boolean";
  }

  public static String pick(String s) {
    return "String";
  }

  public static String pick(Object o) {
    return "Object";
  }

  /** The code points of s in upper-case hex, separated by spaces. */
  public static String codePoints(String s) {
    StringJoiner out = new StringJoiner(" ");
    s.codePoints().forEach(c -> out.add(Integer.toHexString(c).toUpperCase()));
    return out.toString();
  }

  /** The text of the code points given in hex, separated by spaces. */
  public static String fromCodePoints(String hex) {
    StringBuilder out = new StringBuilder();
    for (String h : hex.trim().split(" +")) {
      out.appendCodePoint(Integer.parseInt(h, 16));
    }
    return out.toString();
  }

  public static int utf16Length(String s) {
    return s.length();
  }

  public static void fail(String message) {
    throw new IllegalStateException(message);
  }

  /** Names of the threads the machine knows now. */
  public static String[] threadNames() {
    List<String> names = new ArrayList<>();
    for (Thread t : Thread.getAllStackTraces().keySet()) {
      names.add(t.getName());
    }
    return names.toArray(new String[0]);
  }

  public static void collectGarbage() {
    System.gc();
  }

  /** Calls every method of the sink on this thread; the answers, joined by " / ". */
  public static String useSink(Sink sink) {
    sink.take(true, -7, "Crème 브륄레 💎", new String[] {"a", "", "초록"}, null);
    return sink.twice(21) + " / " + sink.accepts("yes") + " / " + sink.name() + " / "
        + String.join(",", orEmpty(sink.parts()));
  }

  /** The same, on a new Java thread, waited for. */
  public static String useSinkOnWorker(Sink sink) throws InterruptedException {
    String[] result = new String[1];
    Thread worker = new Thread(() -> result[0] = useSink(sink), "probe-worker");
    worker.start();
    worker.join();
    return result[0];
  }

  /** What java.lang.Object's methods say of a proxy. */
  public static String identity(Object proxy, Object other) {
    return proxy.equals(proxy) + " " + proxy.equals(other) + " " + proxy.equals(null) + " "
        + (proxy.hashCode() == proxy.hashCode()) + " " + proxy.toString();
  }

  public static int twiceOf(Sink sink, int n) {
    return sink.twice(n);
  }

  public static boolean acceptsOf(Sink sink, String s) {
    return sink.accepts(s);
  }

  public static String nameOf(Sink sink) {
    return String.valueOf(sink.name());
  }

  public static String partsOf(Sink sink) {
    String[] parts = sink.parts();
    return parts == null ? "null" : String.join(",", parts);
  }

  private static String[] orEmpty(String[] parts) {
    return parts == null ? new String[0] : parts;
  }
}
