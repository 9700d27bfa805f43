#!/usr/bin/python3
"""Compiles the batch's Python files (named with or without .py) into their __pycache__,
where Python's loader looks for them: scripts/compile-batch.py FILE..."""
import importlib.util
import py_compile
import sys

for path in sys.argv[1:]:
    try:
        py_compile.compile(path, cfile=importlib.util.cache_from_source(path), doraise=True)
    except (OSError, py_compile.PyCompileError) as e:
        sys.exit(f"compile-batch: {path}: {e}")
