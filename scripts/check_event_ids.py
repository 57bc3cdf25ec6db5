#!/usr/bin/env python3
"""Refuses an event ID written as a string literal where shipped code sends or binds an event.

Every event the code sends or binds is named through its module's catalogue (framework/events/
framework_events.h, lobby/lobby_events.h, slot/slot_events.h, fish/fish_events.h, the named IDs in
framework/events/trigger_id_collection.h and the fish command words in fish/net/fish_protocol.h).
A literal at a call site is how one event ends up written two ways; this check lists each one.
Usage: check_event_ids.py [repository root]"""
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
DIRS = ['app', 'framework', 'net', 'lobby', 'slot', 'fish']
CATALOGUES = {'framework/events/framework_events.h', 'lobby/lobby_events.h', 'slot/slot_events.h',
              'fish/fish_events.h', 'framework/events/trigger_id_collection.h', 'fish/net/fish_protocol.h'}
LIT = r'"((?:[^"\\\n]|\\.)*)"'
# The bus operations, and the small local helpers files wrap them in (Fire, bind, ...).
CALL = re.compile(
    r'(TriggerManager::(?:Broadcast|Bind|UnBind|Connect|BindLua|GetBindModel)'
    r'|MessageManager(?:<[^;{}()]*?>)?::(?:AddListener|Connect|RemoveListener|Broadcast|HaveListener|MarkAsPermanent)'
    r'|(?:themes::)?BindEvent\(\s*\w+\s*,\s*this\s*,'
    r'|(?<![\w:.>])(?:Fire|Broadcast|Send|bind|both|plain|on|connect))\(?\s*' + LIT + r'\s*[+,)]')


def mask(s):
    """Blanks comments, keeping offsets, so that a literal in a comment is not taken for a call."""
    out, i, n = [], 0, len(s)
    while i < n:
        c = s[i]
        if c in '"\'':
            j = i + 1
            while j < n and s[j] != c:
                j += 2 if s[j] == '\\' else 1
            out.append(s[i:j + 1])
            i = j + 1
        elif s.startswith('//', i):
            j = s.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif s.startswith('/*', i):
            j = s.find('*/', i)
            j = n if j < 0 else j + 2
            out.append(''.join(ch if ch == '\n' else ' ' for ch in s[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def main():
    found = []
    for d in DIRS:
        for dp, _, fs in os.walk(os.path.join(ROOT, d)):
            for f in sorted(fs):
                if not f.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(dp, f)
                rel = os.path.relpath(path, ROOT)
                if rel in CATALOGUES:
                    continue
                with open(path, encoding='utf-8') as fh:
                    text = mask(fh.read())
                for m in CALL.finditer(text):
                    if m.group(2):
                        line = text.count('\n', 0, m.start()) + 1
                        found.append(f'{rel}:{line}: event "{m.group(2)}" named by a literal')
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} event IDs are written as literals; name them through the module\'s catalogue')
        return 1
    print('event IDs: every call site names its event through a catalogue')
    return 0


if __name__ == '__main__':
    sys.exit(main())
