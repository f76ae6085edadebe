# Circles at link level: what uses what, each circle of two or more objects found once (Tarjan's
# strongly connected components). A circle cannot be linked, tested or understood one piece at a
# time, and no floor check sees it when all its pieces share a floor.
# circle_use(a, b): a uses a symbol b defines. Then circle_find(): circle_found circles, circle k
# of circle_size[k] pieces circle_piece[k, j] in the order they were first named (so nothing
# depends on the search); circle_line(k) says it in a line; circle_report(prefix) prints them all.
function circle_use(a, b) {
    if (a == b || ((a, b) in circle_edge)) return
    circle_edge[a, b] = 1
    if (!(a in circle_at)) circle_node[circle_at[a] = ++circle_nodes] = a
    if (!(b in circle_at)) circle_node[circle_at[b] = ++circle_nodes] = b
    circle_out[a, ++circle_nout[a]] = b
}
function circle_visit(v,    i, w, n) {
    circle_index[v] = circle_low[v] = ++circle_counter
    circle_stack[++circle_sp] = v
    circle_on[v] = 1
    for (i = 1; i <= circle_nout[v]; i++) {
        w = circle_out[v, i]
        if (!(w in circle_index)) {
            circle_visit(w)
            if (circle_low[w] < circle_low[v]) circle_low[v] = circle_low[w]
        } else if (circle_on[w] && circle_index[w] < circle_low[v]) {
            circle_low[v] = circle_index[w]
        }
    }
    if (circle_low[v] != circle_index[v]) return
    n = 0
    do {
        w = circle_stack[circle_sp--]
        circle_on[w] = 0
        circle_member[++n] = w
    } while (w != v)
    if (n < 2) return
    for (i = 1; i <= circle_nodes; i++) circle_in[circle_node[i]] = 0
    for (i = 1; i <= n; i++) circle_in[circle_member[i]] = 1
    circle_size[++circle_found] = 0
    for (i = 1; i <= circle_nodes; i++)
        if (circle_in[circle_node[i]])
            circle_piece[circle_found, ++circle_size[circle_found]] = circle_node[i]
}
function circle_find(    i) {
    for (i = 1; i <= circle_nodes; i++)
        if (!(circle_node[i] in circle_index)) circle_visit(circle_node[i])
    return circle_found + 0
}
function circle_line(k,    j, line) {
    line = circle_size[k] " objects: "
    for (j = 1; j <= circle_size[k]; j++) line = line (j > 1 ? ", " : "") circle_piece[k, j]
    return line
}
function circle_report(prefix,    k) {
    circle_find()
    for (k = 1; k <= circle_found; k++) print prefix circle_line(k)
    return circle_found + 0
}
