package com.twinorbs.bridge;

import java.lang.ref.Cleaner;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * The one invocation handler behind every Java interface that the game implements in C++.
 * Each proxy carries the number of its C++ handler; the calls themselves, including
 * hashCode, equals and toString, are answered by the native side, which registers both
 * native methods when the bridge starts.
 */
public final class NativeInvocationHandler implements InvocationHandler {
  // Tells the native side when a proxy is gone, so that its handler can go too.
  private static final Cleaner CLEANER = Cleaner.create();

  private final long handle;

  private NativeInvocationHandler(long handle) {
    this.handle = handle;
  }

  /** A new proxy implementing the named interface, served by C++ handler {@code handle}. */
  public static Object create(String interfaceName, long handle) throws ClassNotFoundException {
    Class<?> iface = Class.forName(interfaceName, false, ClassLoader.getSystemClassLoader());
    if (!iface.isInterface()) {
      throw new IllegalArgumentException(interfaceName + " is not an interface");
    }
    Object proxy = Proxy.newProxyInstance(
        iface.getClassLoader(), new Class<?>[] {iface}, new NativeInvocationHandler(handle));
    // The action must not hold the proxy, or the proxy would never become unreachable.
    CLEANER.register(proxy, () -> release(handle));
    return proxy;
  }

  @Override
  public native Object invoke(Object proxy, Method method, Object[] args);

  private static native void release(long handle);
}
