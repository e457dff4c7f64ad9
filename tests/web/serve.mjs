// Serves the built page: node serve.mjs PAGE_FOLDER [HOST:PORT] (default 127.0.0.1:8080), until interrupted.
import {resolve} from 'node:path';
import {serve} from './static_server.mjs';

const [folder, address = '127.0.0.1:8080'] = process.argv.slice(2);
const match = /^(.*):(\d+)$/.exec(address);
if (!folder || !match) {
  console.error('usage: node serve.mjs PAGE_FOLDER [HOST:PORT]');
  process.exit(2);
}
const server = await serve(resolve(folder), {host: match[1], port: Number(match[2])});
console.log(`Serving the game at ${server.url} (Ctrl+C stops)`);
