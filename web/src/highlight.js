// glorp's highlighting: each word by its role, and the words that start no
// statement dimmed. The roles come from glorp's own statement shapes (the
// words module), walked the way a run walks the words, with "is a
// variable" taken as "declared earlier in the text".
import { RangeSetBuilder } from '@codemirror/state';
import { Decoration, ViewPlugin } from '@codemirror/view';
import { Words_and_roles } from './words.js';

const marks = {};
for (const role of ['keyword', 'marker', 'operator', 'text', 'number', 'passed'])
  marks[role] = Decoration.mark({ class: 'g-' + role });

function Decorations(view) {
  const builder = new RangeSetBuilder();
  for (const w of Words_and_roles(view.state.doc.toString()))
    if (marks[w.role]) builder.add(w.from, w.to, marks[w.role]);
  return builder.finish();
}

export const glorp_highlighting = ViewPlugin.fromClass(class {
  constructor(view) { this.decorations = Decorations(view); }
  update(update) { if (update.docChanged) this.decorations = Decorations(update.view); }
}, { decorations: (v) => v.decorations });
