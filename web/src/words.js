// The words of a text as glorp cuts them, from glorp's own cutting built
// as a small WebAssembly module (words.wasm): the page's highlighting, its
// marks and the step view find the same words as a run, a byte-order mark,
// U+0085 and the separators 0x1C to 0x1F included. The module also gives
// each word's role from glorp's own statement shapes, for the highlighting.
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

// The words of text cut by the module, the text left in its room.
function Cut(text) {
  const bytes = new TextEncoder().encode(text);
  const room = cut.Text_room(bytes.length);
  new Uint8Array(cut.memory.buffer, room, bytes.length).set(bytes);
  const count = cut.Cut_text(room, bytes.length);
  const places = new Uint32Array(cut.memory.buffer, cut.Places(), count);
  const words = [];
  for (let i = 0; i < count; i += 2) words.push({ text: text.slice(places[i], places[i + 1]), from: places[i], to: places[i + 1] });
  return { words, room, size: bytes.length };
}

// The words of text, each with its start and end offsets (UTF-16 units).
export function Words_of(text) { return Cut(text).words; }

// The roles by the module's numbers.
const roles = ['passed', 'keyword', 'marker', 'operator', 'text', 'number', 'name'];

// The words of text as Words_of gives them, each with its role: keyword,
// marker, operator, text, number, name, or passed (it starts no statement
// and is no statement's operand).
export function Words_and_roles(text) {
  const { words, room, size } = Cut(text);
  const kinds = new Uint8Array(cut.memory.buffer, cut.Roles(room, size), words.length);
  words.forEach((w, i) => { w.role = roles[kinds[i]]; });
  return words;
}
