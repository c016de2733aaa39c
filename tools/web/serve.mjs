// Serves the browser build (build/web/) on 127.0.0.1 only. The page runs threads, which
// browsers give only to a page isolated from other origins: every answer carries the two
// headers that ask for it. Files are sent gzip-compressed to a browser that takes it, as a
// real web server would, so the transfer measured here is what players download.
//   node tools/web/serve.mjs FOLDER [PORT]     (PORT 0: any free port, printed)
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";
import { gzipSync } from "node:zlib";

const kinds = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
  ".css": "text/css",
};

// Starts the server; resolves to it once it listens (server.address().port is the port).
export function serve(folder, port = 0) {
  const root = normalize(folder + sep);
  const compressed = new Map();  // path -> gzip bytes, made once
  const server = createServer(async (request, response) => {
    const headers = {
      "Cross-Origin-Opener-Policy": "same-origin",
      "Cross-Origin-Embedder-Policy": "require-corp",
      "Cross-Origin-Resource-Policy": "same-origin",
      "Cache-Control": "no-cache",
    };
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    } catch {
      response.writeHead(400, headers).end();
      return;
    }
    if (path.endsWith("/")) path += "index.html";
    const file = normalize(join(root, path));
    if (!file.startsWith(root) || (request.method !== "GET" && request.method !== "HEAD")) {
      response.writeHead(file.startsWith(root) ? 405 : 403, headers).end();
      return;
    }
    let body;
    try {
      body = await readFile(file);
    } catch {
      response.writeHead(404, headers).end();
      return;
    }
    headers["Content-Type"] = kinds[extname(file)] || "application/octet-stream";
    if (/\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
      if (!compressed.has(file)) compressed.set(file, gzipSync(body, { level: 6 }));
      body = compressed.get(file);
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === "HEAD" ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error("usage: serve.mjs FOLDER [PORT]");
    process.exit(2);
  }
  const server = await serve(folder, Number(port || 8034));
  console.log(`serving ${folder} on http://127.0.0.1:${server.address().port}/`);
}
