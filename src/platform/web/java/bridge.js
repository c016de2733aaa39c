// The Java side of the browser build, in JavaScript: the classes the game reaches through
// platform/javabridge.h (their static members are the class object's, their instances are
// plain objects) and the interfaces C++ may implement. platform/web/java_bridge.cpp crosses
// values as JSON: null, true/false, an integer, a string, a list of strings, or {"o": N}
// for an object, N its number in `objects` for as long as C++ holds it.
Module.twinorbsJava = (() => {
  const classes = new Map();     // dotted name -> class object
  const interfaces = new Map();  // dotted name -> its method names
  const objects = new Map();     // number -> object, while C++ holds a handle
  let next = 1;

  const hold = (object) => {
    const n = next++;
    objects.set(n, object);
    return n;
  };
  const encode = (value) => {
    if (value === null || value === undefined) return null;
    if (typeof value === "boolean" || typeof value === "string") return value;
    if (typeof value === "number") return Number.isInteger(value) ? value | 0 : null;
    if (Array.isArray(value) && value.every((s) => typeof s === "string")) return value;
    return { o: hold(value) };
  };
  const decode = (value) => {
    if (value !== null && typeof value === "object" && !Array.isArray(value)) {
      const object = objects.get(value.o);
      return object === undefined ? null : object;
    }
    return value;
  };
  const className = (object) => (object && object.javaClass) || "";

  return {
    defineClass(name, object) {
      object.javaClass = "java.lang.Class";
      object.javaName = name;
      classes.set(name, object);
    },
    defineInterface(name, methods) { interfaces.set(name, methods); },

    // Each answers a JSON text: {"value": V} or {"error": "why"}.
    findClass(name) {
      const found = classes.get(name);
      return JSON.stringify(found ? { value: encode(found) } : { error: `no class ${name}` });
    },
    call(target, method, args) {
      const object = objects.get(target);
      const f = object && object[method];
      if (typeof f !== "function") return JSON.stringify({ error: `no method ${method} in ${(object && (object.javaName || object.javaClass)) || "null"}` });
      try {
        return JSON.stringify({ value: encode(f.apply(object, JSON.parse(args).map(decode))) });
      } catch (e) {
        return JSON.stringify({ error: `${method} threw ${e && e.stack ? e.stack.split("\n")[0] : e}` });
      }
    },
    read(target, field) {
      const object = objects.get(target);
      if (!object || !(field in object)) return JSON.stringify({ error: `no field ${field}` });
      return JSON.stringify({ value: encode(object[field]) });
    },
    same(a, b) { return objects.get(a) === objects.get(b); },
    className(target) {
      const object = objects.get(target);
      return object && object.javaClass === "java.lang.Class" ? "java.lang.Class" : className(object);
    },
    release(n) { objects.delete(n); },

    // An object of the interface whose every method goes to C++ proxy `proxy`; null for an
    // unknown interface. C++ lets the proxy go once JavaScript has collected the object.
    makeProxy(name, proxy) {
      const methods = interfaces.get(name);
      if (!methods) return JSON.stringify({ error: `no interface ${name}` });
      const object = { javaClass: name };
      for (const method of methods)
        object[method] = (...args) => {
          const result = Module.twinorbsJavaProxyCall(proxy, method, JSON.stringify(args.map(encode)));
          return decode(JSON.parse(result));
        };
      this.collected.register(object, proxy);
      return JSON.stringify({ value: encode(object) });
    },
    collected: new FinalizationRegistry((proxy) => Module._twinorbs_java_proxy_release(proxy)),
  };
})();

Module.twinorbsJavaProxyCall = (proxy, method, args) => {
  const size = (text) => lengthBytesUTF8(text) + 1;
  const methodPtr = _malloc(size(method));
  stringToUTF8(method, methodPtr, size(method));
  const argsPtr = _malloc(size(args));
  stringToUTF8(args, argsPtr, size(args));
  const result = UTF8ToString(Module._twinorbs_java_proxy_invoke(proxy, methodPtr, argsPtr));
  _free(methodPtr);
  _free(argsPtr);
  return result;
};

// The engine's player class, and the activity SDKs ask it for.
Module.twinorbsJava.defineClass("com.twinorbs.player.GamePlayer", {
  currentActivity: { javaClass: "com.twinorbs.player.GameActivity", getName: () => "Twin Orbs", toString: () => "GameActivity[Twin Orbs]" },
});
