#!/usr/bin/env python3
"""Two rules of the source tree that the compiler does not check.

  check_names_and_layers.py SOURCE_DIR names    German words in identifiers of our own
  check_names_and_layers.py SOURCE_DIR layers   folders that include each other

names: every identifier of the C++ sources (src/, tests/, bench/; string literals and
comments left out) is split into its words at case changes, digits and underscores; a
word of the German word list (tests/build_rules/german_words.txt, the words of our own
names before they were made English, plus the block `german-stems` of docs/GLOSSARY.md)
is allowed only inside a name the glossary lists in backticks, the names that the
program shares with its description (`GenStruktur1_`, `RechenStandStaysZero` read the
glossary's name as one word). A line of the word list ending in "*" matches every word
that starts with it.

layers: the folders of src/ (one target each) and of src/core/ (one part of the core
each) include each other's headers ("folder/header.h") without a cycle: no folder
includes a header of a folder that includes it, directly or through others.
"""
import os
import re
import sys

root, what = sys.argv[1], sys.argv[2]
CPP = ('.cpp', '.h')


def sources(*tops):
    for top in tops:
        for d, _, names in os.walk(os.path.join(root, top)):
            for n in sorted(names):
                if n.endswith(CPP):
                    yield os.path.join(d, n)


def code_only(text):
    """The text with comments, string and character literals blanked out."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'
                         r"'(?:\\.|[^'\\\n])+'|\b\d[\w.']*", re.S)
    return pattern.sub(' ', text)


def words(identifier):
    return [w.lower() for w in re.findall(r'[A-Z]+(?![a-z])|[A-Z]?[a-z]+', identifier)]


def check_names():
    glossary = open(os.path.join(root, 'docs', 'GLOSSARY.md'), encoding='utf-8').read()
    allowed = set(re.findall(r'`([A-Za-z_]\w*)`', glossary))
    listed = []
    block = re.search(r'```german-stems\n(.*?)```', glossary, re.S)
    if block:
        listed += block.group(1).split()
    with open(os.path.join(root, 'tests', 'build_rules', 'german_words.txt'), encoding='utf-8') as f:
        listed += [ln.split('#')[0].strip() for ln in f]
    exact = {w.lower() for w in listed if w and not w.endswith('*')}
    prefixes = tuple(w[:-1].lower() for w in listed if w.endswith('*'))
    # the glossary's names inside an identifier, longest first, each read as one word
    kept = re.compile('|'.join(sorted(map(re.escape, allowed), key=len, reverse=True))) if allowed else None
    found = {}
    for path in sources('src', 'tests', 'bench'):
        text = code_only(open(path, encoding='utf-8', errors='replace').read())
        for ident in set(re.findall(r'\b[A-Za-z_]\w*', text)):
            if ident in allowed:
                continue
            rest = kept.sub('_', ident) if kept else ident
            german = [w for w in words(rest) if w in exact or (prefixes and w.startswith(prefixes))]
            if german:
                found.setdefault(ident, (os.path.relpath(path, root), german))
    for ident, (path, german) in sorted(found.items()):
        print(f'{path}: {ident} (German: {", ".join(german)})')
    if found:
        print(f'{len(found)} identifiers of our own with German words: name them in English, '
              'or, where the name is one the program shares with its description, list it in docs/GLOSSARY.md')
    return not found


def check_layers():
    src = os.path.join(root, 'src')
    folders = [f for f in sorted(os.listdir(src)) if os.path.isdir(os.path.join(src, f)) and f != 'core']
    parts = sorted(f for f in os.listdir(os.path.join(src, 'core')) if os.path.isdir(os.path.join(src, 'core', f)))
    edges = {}
    for folder in folders + ['core/' + p for p in parts]:
        targets = set()
        for path in sources(os.path.join('src', folder)):
            for inc in re.findall(r'#include\s+"([a-z_]+)/', open(path, encoding='utf-8', errors='replace').read()):
                other = 'core/' + inc if inc in parts else inc
                if other != folder and (other in folders or other.startswith('core/')):
                    targets.add(other)
        edges[folder] = targets
    ok = True
    # a cycle through a folder: it reaches itself
    for start in edges:
        seen, todo = set(), [(start, [start])]
        while todo:
            node, path = todo.pop()
            for nxt in edges.get(node, ()):
                if nxt == start:
                    print('cycle of includes: ' + ' -> '.join(path + [start]))
                    ok = False
                elif nxt not in seen:
                    seen.add(nxt)
                    todo.append((nxt, path + [nxt]))
    return ok


sys.exit(0 if {'names': check_names, 'layers': check_layers}[what]() else 1)
