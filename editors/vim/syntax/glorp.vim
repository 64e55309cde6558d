" Vim syntax file for glorp scripts. A script is words separated by white
" space, so every item here is a whole word: it has white space or a line
" end on both sides.
if exists('b:current_syntax')
  finish
endif

" The first line "#!..." names the interpreter.
syntax match glorpShebang /\%1l\%1c#!.*$/
" A parenthesised word: "(" first, ")" last, two characters at least.
syntax match glorpText /\%(^\|\s\)\@1<=(\S*)\%(\s\|$\)\@=/
" An integer: a sign, digits and single underscores between two digits.
syntax match glorpNumber /\%(^\|\s\)\@1<=[-+]\=\d\+\%(_\d\+\)*\%(\s\|$\)\@=/
syntax match glorpDeclaration /\%(^\|\s\)\@1<=\%(_yan_\|_shyan_\|_cheh_\)\%(\s\|$\)\@=/
syntax match glorpStatement /\%(^\|\s\)\@1<=\%(owo\|uwu\)\%(\s\|$\)\@=/
syntax match glorpRepeat /\%(^\|\s\)\@1<=\%(_Glorp_\|_Qo_\)\%(\s\|$\)\@=/
syntax match glorpWow /\%(^\|\s\)\@1<=_wow_\%(\s\|$\)\@=/
syntax match glorpOperator /\%(^\|\s\)\@1<=[-+*\/=]\%(\s\|$\)\@=/

highlight default link glorpShebang PreProc
highlight default link glorpText String
highlight default link glorpNumber Number
highlight default link glorpDeclaration Type
highlight default link glorpStatement Statement
highlight default link glorpRepeat Repeat
highlight default link glorpWow Exception
highlight default link glorpOperator Operator

let b:current_syntax = 'glorp'
