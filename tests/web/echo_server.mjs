// A WebSocket echo server for the browser tests of the page's WebSocket connections.
import {createHash} from 'node:crypto';
import {createServer} from 'node:http';

// One WebSocket frame from the server (unmasked, unfragmented).
function frame(opcode, payload) {
  const length = payload.length;
  const head = length < 126 ? Buffer.from([0x80 | opcode, length])
    : length < 65536 ? Buffer.from([0x80 | opcode, 126, length >> 8, length & 255])
    : Buffer.concat([Buffer.from([0x80 | opcode, 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(length)); return b; })()]);
  return Buffer.concat([head, payload]);
}

// Answers WebSocket upgrades to /echo: every text or binary message comes back as it was; a close is returned.
function echoSockets(server) {
  server.on('upgrade', (request, socket) => {
    if (new URL(request.url, 'http://localhost').pathname !== '/echo' || !request.headers['sec-websocket-key']) {
      socket.end('HTTP/1.1 404 Not Found\r\n\r\n');
      return;
    }
    const accept = createHash('sha1').update(request.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    let pending = Buffer.alloc(0);
    socket.on('data', (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      for (;;) {
        if (pending.length < 2) return;
        const opcode = pending[0] & 15;
        let length = pending[1] & 127;
        let at = 2;
        if (length === 126) { if (pending.length < 4) return; length = pending.readUInt16BE(2); at = 4; }
        if (length === 127) { if (pending.length < 10) return; length = Number(pending.readBigUInt64BE(2)); at = 10; }
        const masked = (pending[1] & 128) !== 0;
        if (pending.length < at + (masked ? 4 : 0) + length) return;
        const mask = masked ? pending.subarray(at, at + 4) : null;
        at += masked ? 4 : 0;
        const payload = Buffer.from(pending.subarray(at, at + length));
        if (mask) for (let i = 0; i < payload.length; ++i) payload[i] ^= mask[i % 4];
        pending = pending.subarray(at + length);
        if (opcode === 8) { socket.end(frame(8, payload)); return; }
        if (opcode === 1 || opcode === 2) socket.write(frame(opcode, payload));
        if (opcode === 9) socket.write(frame(10, payload));
      }
    });
    socket.on('error', () => {});
  });
}

// A server on the loopback address and a free port that answers WebSocket upgrades to /echo only. Resolves to
// {url (ws://.../echo), close}.
export async function serveEcho() {
  const server = createServer((request, response) => response.writeHead(404).end());
  echoSockets(server);
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {url: `ws://127.0.0.1:${server.address().port}/echo`, close: () => new Promise((resolve) => server.close(resolve))};
}
