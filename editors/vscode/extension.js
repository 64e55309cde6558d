// The glorp extension: colours from the TextMate grammar, and glorp's
// language server (`glorp --lsp`) through vscode-languageclient: the
// check's findings as problems, hover, go to definition, references,
// symbols, completion, semantic colours and quick fixes.
"use strict";
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function activate(context) {
  // The setting glorp.command names the binary; by default glorp on PATH.
  const command = vscode.workspace.getConfiguration("glorp").get("command") || "glorp";
  const server = { command, args: ["--lsp"] };
  client = new LanguageClient("glorp", "glorp", { run: server, debug: server }, {
    documentSelector: [{ language: "glorp" }],
  });
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
