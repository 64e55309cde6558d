// The words of a text as glorp cuts them, from glorp's own cutting built
// as a small WebAssembly module (words.wasm): the page's highlighting, its
// marks and the step view find the same words as a run, a byte-order mark,
// U+0085 and the separators 0x1C to 0x1F included.
let cut = null;

// Loads the module once; the page waits for it before it shows the editor.
export async function Load_words(url) {
  const imports = {
    env: { emscripten_notify_memory_growth: () => {} },
    wasi_snapshot_preview1: { proc_exit: (status) => { throw new Error('words.wasm ended with ' + status); } },
  };
  const { instance } = await WebAssembly.instantiateStreaming(fetch(url), imports);
  instance.exports._initialize();
  cut = instance.exports;
}

// The words of text, each with its start and end offsets (UTF-16 units).
export function Words_of(text) {
  const bytes = new TextEncoder().encode(text);
  const room = cut.Text_room(bytes.length);
  new Uint8Array(cut.memory.buffer, room, bytes.length).set(bytes);
  const count = cut.Cut_text(room, bytes.length);
  const places = new Uint32Array(cut.memory.buffer, cut.Places(), count);
  const words = [];
  for (let i = 0; i < count; i += 2) words.push({ text: text.slice(places[i], places[i + 1]), from: places[i], to: places[i + 1] });
  return words;
}
