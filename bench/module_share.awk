# awk -v module=OBJECT -v host=REGEX -f bench/module_share.awk CALLGRIND_OUT
# Splits one callgrind profile between a loaded module and the rest of the process. Prints
#   total=T module=M allocations=A hostRequests=R
# M is the inclusive cost of every call from outside the object whose path ends in OBJECT into it,
# less the inclusive cost of every call from it into an object that matches the regular expression
# HOST (the host's own code: the program and the libraries it loads for itself). So the module's
# share holds its own code and the C and C++ libraries that it calls, and leaves out the host
# services that it calls back. Nested entries come out right: a call back into the host holds the
# inner entry, which is subtracted with it and added again on its own. A is the number of calls from
# the module into malloc, calloc, realloc or operator new of another object, R its calls of the
# host allocator's Alloc.
function name(kind, text,    id) {
    if (match(text, /^\([0-9]+\)/)) {
        id = kind substr(text, 2, RLENGTH - 2)
        text = substr(text, RLENGTH + 1)
        sub(/^ /, "", text)
        if (text == "") {
            return names[id]
        }
        names[id] = text
    }
    return text
}
function inModule(object) {
    return length(object) >= length(module) && substr(object, length(object) - length(module) + 1) == module
}
/^summary:/ { total = $2 }
/^ob=/ { caller = name("ob", substr($0, 4)); callee = ""; next }
/^cob=/ { callee = name("ob", substr($0, 5)); next }
/^fn=/ { name("fn", substr($0, 4)); callee = ""; next }
/^cfn=/ { function_ = name("fn", substr($0, 5)); next }
/^calls=/ { split(substr($0, 7), call, " "); pending = 1; next }
/^[0-9+*-]/ {
    if (!pending) {
        next
    }
    pending = 0
    target = callee == "" ? caller : callee
    cost = $NF
    if (!inModule(caller) && inModule(target)) {
        entered += cost
    } else if (inModule(caller) && !inModule(target)) {
        if (target ~ host) {
            calledBack += cost
        }
        if (function_ ~ /^(malloc|calloc|realloc|operator new)/) {
            allocations += call[1]
        }
        if (function_ ~ /CountingAllocator::Alloc/) {
            requests += call[1]
        }
    }
    callee = ""
    next
}
END {
    # %d of some awks stops at 2^31.
    printf "total=%.0f module=%.0f allocations=%.0f hostRequests=%.0f\n", total, entered - calledBack, allocations, requests
}
