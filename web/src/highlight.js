// glorp's highlighting: each word by its kind, and the words that start no
// statement dimmed. Which words those are is found the way a run walks
// the words, with "is a variable" taken as "declared earlier in the text".
import { RangeSetBuilder } from '@codemirror/state';
import { Decoration, ViewPlugin } from '@codemirror/view';
import { Words_of } from './words.js';

// glorp's keywords and operators, in glorp's own order (a test holds this
// list against the interpreter's).
export const keyword_words = ['_yan_', '_shyan_', '_cheh_', 'owo', 'uwu', '_Glorp_', '_Qo_', '_wow_', '+', '-', '*', '/', '='];
const [yan, shyan, cheh, owo, uwu, glorp, qo, wow, plus, minus, times, divide, equals] = keyword_words;
const declarations = new Set([yan, shyan, cheh]);
const operators = new Set([plus, minus, times, divide]);

export function Is_parenthesised(word) {
  return word.length >= 2 && word[0] === '(' && word[word.length - 1] === ')';
}


// Each word's kind: keyword, marker, operator, text, number, name, or
// passed (starts no statement and is no statement's operand).
export function Word_kinds(words) {
  const kinds = new Array(words.length).fill('passed');
  const names = new Set();
  const Kind_of_operand = (w) => (Is_parenthesised(w) ? 'text' : /^[-+]?\d+(_\d+)*$/.test(w) ? 'number' : 'name');
  for (let p = 0; p < words.length;) {
    const w = words[p].text;
    const at = (i) => (p + i < words.length ? words[p + i].text : undefined);
    if (declarations.has(w) && at(2) === equals) {
      kinds[p] = 'keyword';
      if (at(1) !== undefined) { kinds[p + 1] = 'name'; names.add(at(1)); }
      kinds[p + 2] = 'operator';
      if (at(3) !== undefined) kinds[p + 3] = Kind_of_operand(at(3));
      p += 4;
    } else if (w === owo) {
      kinds[p] = 'keyword';
      if (at(1) !== undefined) kinds[p + 1] = Kind_of_operand(at(1));
      p += 2;
    } else if (w === uwu) {
      kinds[p] = 'keyword';
      if (at(1) !== undefined && names.has(at(1))) {
        kinds[p + 1] = 'name';
        if (at(2) !== undefined && Is_parenthesised(at(2))) { kinds[p + 2] = 'text'; p += 3; } else p += 2;
      } else p += 1;
    } else if (w === glorp || w === qo) {
      kinds[p++] = 'marker';
    } else if (w === wow) {
      kinds[p++] = 'keyword';
    } else if (operators.has(w)) {
      kinds[p] = 'operator';
      if (p > 0) kinds[p - 1] = Kind_of_operand(words[p - 1].text);
      if (at(1) !== undefined) kinds[p + 1] = Kind_of_operand(at(1));
      p += 2;
    } else {
      p += 1;
    }
  }
  return kinds;
}

const marks = {};
for (const kind of ['keyword', 'marker', 'operator', 'text', 'number', 'passed'])
  marks[kind] = Decoration.mark({ class: 'g-' + kind });

function Decorations(view) {
  const builder = new RangeSetBuilder();
  const words = Words_of(view.state.doc.toString());
  const kinds = Word_kinds(words);
  words.forEach((w, i) => { if (marks[kinds[i]]) builder.add(w.from, w.to, marks[kinds[i]]); });
  return builder.finish();
}

export const glorp_highlighting = ViewPlugin.fromClass(class {
  constructor(view) { this.decorations = Decorations(view); }
  update(update) { if (update.docChanged) this.decorations = Decorations(update.view); }
}, { decorations: (v) => v.decorations });
