#!/usr/bin/env python3
"""Serves the browser build's folder for local play, as a well-set host would:
    scripts/serve-web.py DIR [--port N] [--bind ADDRESS]
Each file goes out as its precompressed copy (FILE.br, FILE.gz, written by the packing step) when
the browser takes that encoding; the files the page asks for with this build's ?build=ID are kept
by the browser for a year, unasked, and the rest (the page, the service worker, the icons) are
checked with the server at every visit. Listens on 127.0.0.1:8000 unless told otherwise."""
import argparse
import email.utils
import hashlib
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json',
    '.json': 'application/json',
    '.png': 'image/png',
    '.txt': 'text/plain; charset=utf-8',
    '.input': 'text/plain; charset=utf-8',
}
# The browser's preference is not weighed: brotli is smaller for every file the page has.
ENCODINGS = [('br', '.br'), ('gzip', '.gz')]
IMMUTABLE = 'public, max-age=31536000, immutable'
REVALIDATE = 'no-cache'


def folder_build(root):
    """The build id the folder's service worker holds, or None for a folder without one."""
    try:
        with open(os.path.join(root, 'sw.js'), encoding='utf-8') as f:
            found = re.search(r"const BUILD = '([0-9a-f]+)';", f.read())
    except OSError:
        return None
    return found.group(1) if found else None


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    codings = set()
    for part in header.split(','):
        name, _, params = part.strip().partition(';')
        q = re.search(r'q\s*=\s*([0-9.]+)', params)
        try:
            if q and float(q.group(1)) == 0:
                continue
        except ValueError:
            continue
        codings.add(name.strip().lower())
    return codings


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = 'volantis-serve-web'
    protocol_version = 'HTTP/1.1'

    def do_GET(self):
        self.answer(True)

    def do_HEAD(self):
        self.answer(False)

    def answer(self, with_body):
        url = urllib.parse.urlsplit(self.path)
        name = urllib.parse.unquote(url.path).lstrip('/')
        if name == '' or name.endswith('/'):
            name += 'index.html'
        root = self.server.root
        # Nothing outside the folder (links inside it are the folder's own business), and never
        # a precompressed copy by its own name.
        path = os.path.normpath(os.path.join(root, name))
        if not path.startswith(root + os.sep) or name.endswith(('.gz', '.br')):
            return self.fail(404, 'not found')
        if os.path.isdir(path):
            self.send_response(301)
            self.send_header('Location', url.path + '/' + ('?' + url.query if url.query else ''))
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if not os.path.isfile(path):
            return self.fail(404, 'not found')

        encoding, sent = None, path
        if os.path.splitext(path)[1] != '.png':
            allowed = accepted(self.headers.get('Accept-Encoding', ''))
            for coding, suffix in ENCODINGS:
                if coding in allowed and os.path.isfile(path + suffix):
                    encoding, sent = coding, path + suffix
                    break
        try:
            with open(sent, 'rb') as f:
                body = f.read()
            modified = os.stat(sent).st_mtime
        except OSError:
            return self.fail(404, 'not found')

        builds = urllib.parse.parse_qs(url.query).get('build', [])
        # A year only for this build's files: an address of another build (a page older or
        # newer than the folder) gets these bytes, which are not that build's, uncached.
        current = folder_build(root)
        cache = IMMUTABLE if current and builds == [current] else REVALIDATE
        tag = '"%s"' % hashlib.sha256(body).hexdigest()[:32]
        if self.headers.get('If-None-Match') == tag:
            self.send_response(304)
            self.send_header('ETag', tag)
            self.send_header('Cache-Control', cache)
            self.send_header('Vary', 'Accept-Encoding')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(path)[1].lower(),
                                                   'application/octet-stream'))
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', cache)
        self.send_header('ETag', tag)
        self.send_header('Last-Modified', email.utils.formatdate(modified, usegmt=True))
        self.send_header('X-Content-Type-Options', 'nosniff')
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def fail(self, code, text):
        body = (text + '\n').encode()
        self.send_response(code)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', REVALIDATE)
        self.end_headers()
        if self.command != 'HEAD':
            self.wfile.write(body)

    def log_message(self, format, *args):
        sys.stderr.write('%s "%s" %s\n' % (self.address_string(), self.requestline,
                                           args[1] if len(args) > 1 else ''))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('dir', help='the folder scripts/build-web.sh wrote')
    parser.add_argument('--port', type=int, default=8000, help='0 picks a free one (default 8000)')
    parser.add_argument('--bind', default='127.0.0.1',
                        help='the address to listen on (default 127.0.0.1: this machine only)')
    args = parser.parse_args()
    root = os.path.realpath(args.dir)
    if not os.path.isdir(root):
        sys.exit('serve-web: there is no folder %s: build it with scripts/build-web.sh %s' %
                 (args.dir, args.dir))
    if not os.path.isfile(os.path.join(root, 'index.html')):
        print('serve-web: %s holds no index.html (only pages in folders below it)' % args.dir,
              file=sys.stderr)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    server.root = root
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print('serve-web: serving %s at http://%s:%d/' % (args.dir, host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
