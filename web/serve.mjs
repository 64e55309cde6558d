// Serves the page's folder on 127.0.0.1 (static files only) and prints its
// address: every answer with the page's security headers (the worker's
// too), each file with an ETag and in its precompressed form (.br, .gz)
// where the browser takes one, and 400 for a request it cannot read.
// Usage: node serve.mjs FOLDER [PORT] (port 0 picks a free one), or
// node serve.mjs --choose-port PORT: prints PORT when it is free, else a
// free one (saying so on standard error).
import http from 'node:http';
import net from 'node:net';
import fs from 'node:fs';
import path from 'node:path';
import crypto from 'node:crypto';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml', '.json': 'application/json' };

// The page and its workers take nothing from another origin and run in no
// frame. README.md lists the same headers for hosting the folder elsewhere.
export const security_headers = {
  'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; " +
    "img-src 'self'; connect-src 'self'; worker-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'",
  // Cross-origin isolated, so that Stop can reach a running worker.
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
};

// A file's bytes, its ETag and its compressed forms, read once.
function Read_file(file) {
  const bytes = fs.readFileSync(file);
  const entry = { bytes, etag: '"' + crypto.createHash('sha256').update(bytes).digest('base64url').slice(0, 22) + '"', forms: {} };
  for (const [coding, suffix] of [['br', '.br'], ['gzip', '.gz']])
    if (fs.existsSync(file + suffix)) entry.forms[coding] = fs.readFileSync(file + suffix);
  return entry;
}

// The coding of the first form the Accept-Encoding header takes.
function Coding(accept, forms) {
  const taken = new Set();
  for (const part of (accept || '').split(',')) {
    const [name, ...params] = part.trim().split(';').map((s) => s.trim());
    if (!params.some((p) => /^q=0(\.0*)?$/.test(p))) taken.add(name.toLowerCase());
  }
  return ['br', 'gzip'].find((c) => forms[c] && (taken.has(c) || taken.has('*'))) || null;
}

export function Serve(folder, port) {
  const root = path.resolve(folder);
  const files = new Map();
  const Answer = (response, status, text) => response.writeHead(status, { ...security_headers, 'Content-Type': 'text/plain; charset=utf-8' }).end(text + '\n');
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') return Answer(response, 405, 'only GET and HEAD');
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch (e) {
      return Answer(response, 400, 'a malformed path');
    }
    if (name.includes('\0')) return Answer(response, 400, 'a malformed path');
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || /\.(gz|br)$/.test(file) || !fs.existsSync(file) || !fs.statSync(file).isFile())
      return Answer(response, 404, 'not found');
    // Read again when the build changed it.
    const mtime = fs.statSync(file).mtimeMs;
    if (!files.has(file) || files.get(file).mtime !== mtime) files.set(file, { ...Read_file(file), mtime });
    const entry = files.get(file);
    const headers = { ...security_headers, 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache', ETag: entry.etag, Vary: 'Accept-Encoding' };
    if ((request.headers['if-none-match'] || '').split(',').map((t) => t.trim()).includes(entry.etag))
      return response.writeHead(304, headers).end();
    const coding = Coding(request.headers['accept-encoding'], entry.forms);
    const body = coding ? entry.forms[coding] : entry.bytes;
    if (coding) headers['Content-Encoding'] = coding;
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : body);
  });
  // A request the parser cannot read at all gets its 400 too.
  server.on('clientError', (e, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

// Whether a port on 127.0.0.1 can be listened on.
function Port_free(port) {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.once('error', () => resolve(false));
    probe.listen(port, '127.0.0.1', () => probe.close(() => resolve(true)));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  if (process.argv[2] === '--choose-port') {
    const wanted = Number(process.argv[3]);
    if (await Port_free(wanted)) {
      console.log(wanted);
    } else {
      const probe = net.createServer();
      await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
      const free = probe.address().port;
      probe.close();
      console.error(`Port ${wanted} is taken: the playground will be on port ${free} (PORT=... chooses another).`);
      console.log(free);
    }
  } else {
    const port = Number(process.argv[3] || 8020);
    try {
      const server = await Serve(process.argv[2], port);
      console.log(`The glorp playground: http://127.0.0.1:${server.address().port}/  (Ctrl+C stops it)`);
    } catch (e) {
      console.error(e.code === 'EADDRINUSE' ? `Port ${port} is taken: PORT=... chooses another.` : `Cannot serve: ${e.message}`);
      process.exit(1);
    }
  }
}
