package com.twinorbs.probe;

/** An object with state, to call instance methods on. */
public final class Counter {
  private final String label;
  private int value;

  public Counter(String label) {
    this.label = label;
  }

  public void add(int n) {
    value += n;
  }

  public int value() {
    return value;
  }

  public String label() {
    return label;
  }
}
