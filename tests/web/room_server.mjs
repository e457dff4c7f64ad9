// The game's room server as a child process serving the built page on the loopback address and a free port:
// the page and its rooms on one port, as players get them.
import {spawn} from 'node:child_process';
import {existsSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

// PS_SERVER: the server's executable (default: the ci build's).
export const serverPath = resolve(process.env.PS_SERVER ||
  join(here, '..', '..', 'build', 'ci', 'apps', 'server', 'paper-soccer-server'));

// Starts the server on `pageFolder` (with `extra` arguments); resolves to {url (http://127.0.0.1:PORT/), port,
// close, log} once it listens.
export async function serveWithRoomServer(pageFolder, extra = []) {
  if (!existsSync(serverPath)) throw new Error(`no room server at ${serverPath}: build it first (scripts/web.sh does)`);
  const child = spawn(serverPath, ['--bind', '127.0.0.1', '--port', '0', '--log-level', 'warning',
                                   '--web-root', pageFolder, ...extra], {stdio: ['ignore', 'pipe', 'pipe']});
  const log = [];
  child.stderr.on('data', (chunk) => log.push(String(chunk)));
  const port = await new Promise((resolvePort, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const found = /listening on [^ ]+:(\d+) /.exec(out);
      if (found) resolvePort(Number(found[1]));
    });
    child.once('exit', (code) => reject(new Error(`the room server stopped (${code}): ${log.join('')}`)));
  });
  const exited = new Promise((done) => child.once('exit', done));
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    log,
    close: async () => {
      child.kill('SIGTERM');
      await exited;
    },
  };
}
