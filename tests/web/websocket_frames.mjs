// WebSocket frames for the browser tests' stand-in servers: writing a server's frame, reading either side's.

// One WebSocket frame from the server (unmasked, unfragmented).
export function frame(opcode, payload) {
  const length = payload.length;
  const head = length < 126 ? Buffer.from([0x80 | opcode, length])
    : length < 65536 ? Buffer.from([0x80 | opcode, 126, length >> 8, length & 255])
    : Buffer.concat([Buffer.from([0x80 | opcode, 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(length)); return b; })()]);
  return Buffer.concat([head, payload]);
}

// A reader of a stream of frames (masked or not): feed it the bytes as they come; it calls
// onFrame({opcode, payload, raw}) for every whole frame, `raw` being its bytes as they came.
export function frameReader(onFrame) {
  let pending = Buffer.alloc(0);
  return (chunk) => {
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
      const raw = Buffer.from(pending.subarray(0, at + length));
      pending = pending.subarray(at + length);
      onFrame({opcode, payload, raw});
    }
  };
}
