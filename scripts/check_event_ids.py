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
# The bus operations, and the small local helpers files wrap them in (Fire, bind, ...): a literal
# anywhere in the event argument (the first) is refused, a condition's two arms included.
FIRST = re.compile(
    r'(?:TriggerManager::(?:Broadcast|Bind|UnBind|Connect|BindLua|GetBindModel)'
    r'|MessageManager(?:<[^;{}()]*?>)?::(?:AddListener|Connect|RemoveListener|Broadcast|HaveListener|MarkAsPermanent)'
    r'(?:<[^;{}()]*?>)?'
    r'|(?<![\w:.>])(?:Fire|Broadcast|Send|Reply|bind|both|plain|on|connect))\(')
# Helpers that take the event further along their arguments: every literal in the call is refused.
WHOLE = re.compile(r'(?<![\w:.>])(?:themes::)?(?:BindEvent|Switch|SwitchVolume|ReportFreeSpinWin)\(')
# The message-box relay: the text of a "ShowMsg" is itself the ID of the box to open.
SHOWMSG = re.compile(r'ShowMsg(?:\s*,[^;]*?|\(\s*)' + LIT)
# A table of (event, handler) pairs that a loop binds.
PAIR = re.compile(r'\{\s*' + LIT + r'\s*,\s*&[\w:]+\s*\}')
# A constant, member or variable given an ID a catalogue holds: a second name for the same event.
# (the right-hand side whole: a condition's arms, a list, a prefix an ID is built on).
INIT = re.compile(r'(?<![=!<>+\-*/%&|^])=(?!=)\s*([^;]*);')
STR = re.compile(LIT)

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


def catalogue_ids():
    ids = set()
    for rel in CATALOGUES:
        if not os.path.exists(os.path.join(ROOT, rel)):
            continue
        with open(os.path.join(ROOT, rel), encoding='utf-8') as fh:
            ids.update(m.group(1) for m in re.finditer(r'=\s*' + LIT, fh.read()))
    return ids


def argument(text, start, whole):
    """The first argument (or, with `whole`, all of them) of the call whose "(" ends at `start`."""
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            i = j
        elif c in '([{':
            depth += 1
        elif c in ')]}':
            if depth == 0:
                break
            depth -= 1
        elif c == ',' and depth == 0 and not whole:
            break
        elif c == ';':
            break
        i += 1
    return text[start:i]


def main():
    known = catalogue_ids()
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
                hits = []
                for pattern, whole in ((FIRST, False), (WHOLE, True)):
                    for m in pattern.finditer(text):
                        arg = argument(text, m.end(), whole)
                        hits += [(m.end() + s.start(), s.group(1)) for s in STR.finditer(arg)]
                for pattern in (SHOWMSG, PAIR):
                    hits += [(m.start(1), m.group(1)) for m in pattern.finditer(text)]
                for m in INIT.finditer(text):
                    if m.group(1).count('(') != m.group(1).count(')'):
                        continue  # an `if (x = ...)` whose statement follows: not one initialiser
                    hits += [(m.start(1) + s.start(), s.group(1)) for s in STR.finditer(m.group(1))
                             if s.group(1) in known]
                for at, name in sorted(set(hits)):
                    line = text.count('\n', 0, at) + 1
                    found.append(f'{rel}:{line}: event "{name}" named by a literal')
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} event IDs are written as literals; name them through the module\'s catalogue')
        return 1
    print('event IDs: every call site names its event through a catalogue')
    return 0

if __name__ == '__main__':
    sys.exit(main())
