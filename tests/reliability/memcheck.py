"""Runs the program under valgrind's memcheck for the reliability tests."""
import os
import stat

import harness as H

ERRORS = 99    # valgrind's exit status when it found an error


def under_memcheck(directory):
    """Makes $TUMBLIX_BIN, which the harness runs, the program under memcheck
    with definite leaks counted as errors; returns the path of its log."""
    log = os.path.join(directory, "valgrind.log")
    wrapper = os.path.join(directory, "tumblix-memcheck")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\nexec valgrind --error-exitcode=%d --leak-check=full '
                '--show-leak-kinds=definite --errors-for-leak-kinds=definite '
                '--num-callers=40 --keep-debuginfo=yes --suppressions="%s" --log-file="%s" "%s" "$@"\n'
                % (ERRORS, os.environ["TUMBLIX_VALGRIND_SUPP"], log, H.binary()))
    os.chmod(wrapper, stat.S_IRWXU)
    os.environ["TUMBLIX_BIN"] = wrapper
    return log
