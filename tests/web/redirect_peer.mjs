// A room server's stand-in that holds no rooms: every connection passes through to a real server, but the first
// request for a room on each WebSocket is answered with room_elsewhere and another address, as a server answers
// for a room another server holds. It keeps what each connection's client said and heard.
import {createServer, connect} from 'node:net';
import {frame, frameReader} from './websocket_frames.mjs';

const roomRequests = new Set(['join', 'join_or_create', 'join_random']);
const headEnd = Buffer.from('\r\n\r\n');

// Listens on the loopback address and a free port and passes through to 127.0.0.1:`port`; with `elsewhere`, the
// first room request of every WebSocket is refused with that address instead of passed on. Resolves to {url
// (http://127.0.0.1:PORT/), socketUrl (ws://...), sockets, close}; sockets: one {said, heard} per WebSocket,
// the JSON messages its client sent and received.
export async function serveRedirecting({port, elsewhere = ''}) {
  const sockets = [];
  const open = new Set();
  const server = createServer((client) => {
    const upstream = connect(port, '127.0.0.1');
    open.add(client).add(upstream);
    for (const [socket, other] of [[client, upstream], [upstream, client]]) {
      socket.on('error', () => other.destroy());
      socket.on('close', () => { open.delete(socket); other.end(); });
    }
    // Until the request's head is whole nothing is known; a request for a file passes through untouched.
    let head = Buffer.alloc(0);
    client.on('data', function first(chunk) {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf(headEnd);
      if (end < 0) return;
      client.off('data', first);
      const request = head.subarray(0, end + 4);
      const rest = head.subarray(end + 4);
      if (!/^upgrade: *websocket/im.test(request.toString('latin1'))) {
        upstream.write(head);
        client.pipe(upstream);
        upstream.pipe(client);
        return;
      }
      const seen = {said: [], heard: []};
      sockets.push(seen);
      let redirected = !elsewhere;
      upstream.write(request);
      const fromClient = frameReader(({opcode, payload, raw}) => {
        const message = opcode === 1 ? JSON.parse(payload.toString()) : null;
        if (message) seen.said.push(message);
        if (message && !redirected && roomRequests.has(message.t)) {
          redirected = true;
          const refusal = {t: 'error', code: 'room_elsewhere', message: 'the room is held by another server',
                           re: message.t, url: elsewhere};
          if (message.id) refusal.id = message.id;
          seen.heard.push(refusal);
          client.write(frame(1, Buffer.from(JSON.stringify(refusal))));
          return;
        }
        upstream.write(raw);
      });
      client.on('data', fromClient);
      if (rest.length > 0) fromClient(rest);
      // The server's answer to the upgrade, then its frames.
      let answer = Buffer.alloc(0);
      const fromServer = frameReader(({opcode, payload, raw}) => {
        if (opcode === 1) seen.heard.push(JSON.parse(payload.toString()));
        client.write(raw);
      });
      upstream.on('data', (bytes) => {
        if (answer === null) return fromServer(bytes);
        answer = Buffer.concat([answer, bytes]);
        const at = answer.indexOf(headEnd);
        if (at < 0) return;
        client.write(answer.subarray(0, at + 4));
        const frames = answer.subarray(at + 4);
        answer = null;
        fromServer(frames);
      });
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const own = server.address().port;
  return {
    url: `http://127.0.0.1:${own}/`,
    socketUrl: `ws://127.0.0.1:${own}/`,
    sockets,
    close: () => {
      for (const socket of open) socket.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
