#!/usr/bin/env python3
"""Times glorp --lsp from a document of a million words to its diagnostics.

    python3 bench/lsp_diagnostics.py path/to/glorp [words]

Sends initialize and the document (textDocument/didOpen), waits for its
textDocument/publishDiagnostics, then changes one word (an incremental
textDocument/didChange) and waits for the diagnostics again. Prints the
time of each (best and median of five servers) and the number of
diagnostics; exits non-zero when the server answers wrongly.
"""
import json
import statistics
import subprocess
import sys
import time


def frame(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def read_frame(stream):
    length = None
    while True:
        line = stream.readline()
        if not line:
            raise SystemExit("lsp bench: the server ended early")
        if line in (b"\r\n", b"\n"):
            break
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    return json.loads(stream.read(length))


def document(words):
    # Every statement kind, a misspelt keyword in every group, ten words a line.
    group = ["v", "+", "2", "Owo", "owo", "v", "_Glorp_", "v", "*", "3", "_Qo_", "uwu", "v", "(N:)"]
    script = ["_yan_", "v", "=", "5"]
    while len(script) < words:
        script += group
    script = script[:words]
    return "\n".join(" ".join(script[i:i + 10]) for i in range(0, len(script), 10))


def one_server(glorp, text):
    server = subprocess.Popen([glorp, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    uri = "file:///bench.glorp"
    server.stdin.write(frame({"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": {"capabilities": {}}}))
    server.stdin.flush()
    read_frame(server.stdout)
    opened = time.perf_counter()
    server.stdin.write(frame({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {
        "textDocument": {"uri": uri, "languageId": "glorp", "version": 1, "text": text}}}))
    server.stdin.flush()
    first = read_frame(server.stdout)
    open_time = time.perf_counter() - opened
    changed = time.perf_counter()
    server.stdin.write(frame({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
        "textDocument": {"uri": uri, "version": 2}, "contentChanges": [{
            "range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 5}}, "text": "_yan_"}]}}))
    server.stdin.flush()
    second = read_frame(server.stdout)
    change_time = time.perf_counter() - changed
    server.stdin.write(frame({"jsonrpc": "2.0", "id": 1, "method": "shutdown"}) +
                       frame({"jsonrpc": "2.0", "method": "exit"}))
    server.stdin.close()
    read_frame(server.stdout)
    if server.wait() != 0:
        raise SystemExit("lsp bench: the server did not end with status 0")
    for answer in (first, second):
        if answer.get("method") != "textDocument/publishDiagnostics" or not answer["params"]["diagnostics"]:
            raise SystemExit("lsp bench: no diagnostics: " + json.dumps(answer)[:300])
    return open_time, change_time, len(first["params"]["diagnostics"])


def main():
    glorp = sys.argv[1]
    words = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    text = document(words)
    runs = [one_server(glorp, text) for _ in range(5)]
    for name, index in (("open", 0), ("change", 1)):
        times = [run[index] for run in runs]
        print(f"lsp {words} words, {name} to diagnostics: best {min(times) * 1000:.0f} ms, "
              f"median {statistics.median(times) * 1000:.0f} ms")
    print(f"lsp diagnostics published: {runs[0][2]}")


main()
