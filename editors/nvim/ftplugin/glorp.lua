-- glorp's language server in Neovim's built-in client: `glorp --lsp`
-- starts for the first glorp buffer of a directory and serves every glorp
-- buffer opened there. The command is g:glorp_command (by default "glorp",
-- found on PATH).
local buffer = vim.api.nvim_get_current_buf()
local root = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buffer), ":p:h")

-- Keys in glorp buffers: K hover, gd the declaration, gr the uses, and
-- <leader>ca the quick fixes; <C-x><C-o> completes.
local function on_attach(_, attached)
  vim.bo[attached].omnifunc = "v:lua.vim.lsp.omnifunc"
  local function key(lhs, rhs)
    vim.keymap.set("n", lhs, rhs, { buffer = attached, silent = true })
  end
  key("K", vim.lsp.buf.hover)
  key("gd", vim.lsp.buf.definition)
  key("gr", vim.lsp.buf.references)
  key("<leader>ca", vim.lsp.buf.code_action)
end

local config = {
  name = "glorp",
  cmd = { vim.g.glorp_command or "glorp", "--lsp" },
  root_dir = root,
  on_attach = on_attach,
}

if vim.lsp.start then
  vim.lsp.start(config)
else
  -- Neovim 0.7 has no vim.lsp.start: one client per directory, kept here.
  _G.glorp_lsp_clients = _G.glorp_lsp_clients or {}
  local id = _G.glorp_lsp_clients[root]
  if id == nil or vim.lsp.get_client_by_id(id) == nil then
    id = vim.lsp.start_client(config)
    _G.glorp_lsp_clients[root] = id
  end
  if id ~= nil then
    vim.lsp.buf_attach_client(buffer, id)
  end
end
