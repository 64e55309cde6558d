-- Neovim as the language server's client: run by the Neovim test with
-- the script to open and the report file in GLORP_SCRIPT and GLORP_REPORT.
-- It waits for the diagnostics, asks for a hover and jumps to a
-- declaration, and writes what it saw, one fact a line.
local report = {}
local function say(line) table.insert(report, line) end
local function finish()
  vim.fn.writefile(report, vim.env.GLORP_REPORT)
  vim.cmd("qall!")
end

vim.cmd("edit " .. vim.fn.fnameescape(vim.env.GLORP_SCRIPT))
say("filetype " .. vim.bo.filetype)
local arrived = vim.wait(20000, function() return #vim.diagnostic.get(0) >= 2 end, 20)
if not arrived then
  say("no diagnostics")
  return finish()
end
local diagnostics = vim.diagnostic.get(0)
table.sort(diagnostics, function(a, b) return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col) end)
for _, d in ipairs(diagnostics) do
  say(string.format("diagnostic %d:%d-%d severity %d %s: %s", d.lnum, d.col, d.end_col, d.severity,
    tostring(d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code)), d.message))
end

-- Hover on the "count" of line 2 (after the emoji).
vim.api.nvim_win_set_cursor(0, { 2, 7 })
local answers = vim.lsp.buf_request_sync(0, "textDocument/hover", vim.lsp.util.make_position_params(), 10000)
for _, answer in pairs(answers or {}) do
  if answer.result then say("hover " .. answer.result.contents.value:gsub("\n", "|")) end
end

-- Go to the declaration of the "count" of line 3.
vim.api.nvim_win_set_cursor(0, { 3, 5 })
vim.lsp.buf.definition()
vim.wait(10000, function() return vim.api.nvim_win_get_cursor(0)[1] == 1 end, 20)
local cursor = vim.api.nvim_win_get_cursor(0)
say(string.format("definition %d:%d", cursor[1], cursor[2]))
finish()
