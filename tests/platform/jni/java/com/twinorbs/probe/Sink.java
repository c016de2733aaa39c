package com.twinorbs.probe;

/** An interface for C++ to implement through a proxy. */
public interface Sink {
  void take(boolean b, int n, String s, String[] list, Object o);

  int twice(int n);

  boolean accepts(String s);

  String name();

  String[] parts();
}
