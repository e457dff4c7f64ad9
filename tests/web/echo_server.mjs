// A WebSocket echo server for the browser tests of the page's WebSocket connections.
import {createHash} from 'node:crypto';
import {createServer} from 'node:http';
import {frame, frameReader} from './websocket_frames.mjs';

// Answers WebSocket upgrades to /echo: every text or binary message comes back as it was; a close is returned.
function echoSockets(server) {
  server.on('upgrade', (request, socket) => {
    if (new URL(request.url, 'http://localhost').pathname !== '/echo' || !request.headers['sec-websocket-key']) {
      socket.end('HTTP/1.1 404 Not Found\r\n\r\n');
      return;
    }
    const accept = createHash('sha1').update(request.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    socket.on('data', frameReader(({opcode, payload}) => {
      if (opcode === 8) { socket.end(frame(8, payload)); return; }
      if (opcode === 1 || opcode === 2) socket.write(frame(opcode, payload));
      if (opcode === 9) socket.write(frame(10, payload));
    }));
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
