// The share link: the script, the input and the file name in the address's
// fragment, each as base64url of its UTF-8 bytes, so every character (a
// lone CR too) comes back as it went.

// The longest address a browser takes (Chromium: 2 MiB); a longer link is
// not made.
export const share_limit = 2 * 1024 * 1024;

function To_base64url(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function From_base64url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return new TextDecoder('utf-8', { fatal: true }).decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

export function Share_fragment(script, input, name) {
  return '#s=' + To_base64url(script) + '&i=' + To_base64url(input) + '&n=' + encodeURIComponent(name);
}

// What a fragment holds: null when it is no share link, { error } when it
// is a damaged one.
export function From_fragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  if (!params.has('s')) return null;
  try {
    const name = params.get('n') || '';
    return { script: From_base64url(params.get('s')), input: From_base64url(params.get('i') || ''),
      name: /^[^/\0]+\.glorp$/.test(name) ? name : '' };
  } catch (e) {
    return { error: e instanceof DOMException ? 'not base64' : 'not UTF-8' };
  }
}
