" Vim filetype detection for glorp scripts: *.glorp, and files whose first
" line runs glorp ("#!/usr/bin/env glorp").
autocmd BufRead,BufNewFile *.glorp setfiletype glorp
autocmd BufRead,BufNewFile * if getline(1) =~# '^#!.*\<glorp\>' | setfiletype glorp | endif
