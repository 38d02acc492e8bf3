# Renames the atoms and residues of a model that tembril wrote to the names of
# current PDB files, in place of the system's own names:
#   O1' -> O4'   OA -> OP1   OB -> OP2   H5T -> HO5'   H3T -> HO3'   2HO' -> HO2'
#   1H2'/2H2' -> H2' and H2'' (RNA: the one hydrogen on C2' is H2')
#   1H5'/2H5' -> H5' and H5''
#   DA5, DA, DA3 ... -> DA ...   RA5, RA, RA3 ... -> A ...   5MC -> 5CM
# The two hydrogens on C2' and on C5' are named by where they stand (the signed
# volume they make with the carbon's two heavy neighbours), not by their old
# numbers. Every atom of a residue takes the residue name of its base atoms, so
# the backbone atoms of a given-structure model ("DX" names) join their base.
# Other residue names ("DX" of a base without a current name, the 2'-O-methyl
# "M" names) and every other line are left as they are.
# Use:  awk -f current-names.awk data001.pdb > data001-current.pdb
# The output keeps the input's line ends (CR LF).
function vol(c, a, b, h) {
    # ((a - c) x (b - c)) . (h - c)
    ux = X[a] - X[c]; uy = Y[a] - Y[c]; uz = Z[a] - Z[c]
    vx = X[b] - X[c]; vy = Y[b] - Y[c]; vz = Z[b] - Z[c]
    wx = X[h] - X[c]; wy = Y[h] - Y[c]; wz = Z[h] - Z[c]
    return (uy * vz - uz * vy) * wx + (uz * vx - ux * vz) * wy + (ux * vy - uy * vx) * wz
}
function current_residue(r,    c, b, m) {
    c = substr(r, 1, 1); b = substr(r, 2, 1); m = substr(r, 3, 1)
    if (substr(r, 4, 1) != " ") return ""
    if (c == "5" && b == "M" && (m == "C" || m == "5" || m == "3")) return "5CM "
    if (m != " " && m != "5" && m != "3") return ""
    if (c == "D" && b ~ /[ACGTU]/) return " D" b " "
    if (c == "R" && b ~ /[ACGTU]/) return "  " b " "
    return ""
}
{
    sub(/\r$/, ""); L[NR] = $0
    if (substr($0, 1, 6) != "ATOM  " && substr($0, 1, 6) != "HETATM") next
    key = substr($0, 22, 5); K[NR] = key
    name = substr($0, 13, 4); A[key, name] = NR
    X[NR] = substr($0, 31, 8) + 0; Y[NR] = substr($0, 39, 8) + 0; Z[NR] = substr($0, 47, 8) + 0
    cur = current_residue(substr($0, 18, 4))
    base = (name !~ /'|\*/ && name != " P  " && name != " OA " && name != " OB " && name !~ /H[35]T/)
    if (cur != "" && substr($0, 18, 2) != "DX" && substr($0, 18, 2) != "RX" && (base || !(key in RES))) RES[key] = cur
}
END {
    for (i = 1; i <= NR; ++i) {
        l = L[i]
        if (!(i in K)) { printf "%s\r\n", l; continue }
        key = K[i]; name = substr(l, 13, 4); new = name
        if (name == " O1'") new = " O4'"
        else if (name == " OA ") new = " OP1"
        else if (name == " OB ") new = " OP2"
        else if (name == " H5T") new = "HO5'"
        else if (name == " H3T") new = "HO3'"
        else if (name == "2HO'") new = "HO2'"
        else if (name == "1H2'" || name == "2H2'") {
            if ((key, " O2'") in A) new = " H2'"
            else new = vol(A[key, " C2'"], A[key, " C1'"], A[key, " C3'"], i) < 0 ? " H2'" : "H2''"
        } else if (name == "1H5'" || name == "2H5'")
            new = vol(A[key, " C5'"], A[key, " O5'"], A[key, " C4'"], i) > 0 ? " H5'" : "H5''"
        res = (key in RES) ? RES[key] : substr(l, 18, 4)
        printf "%s%s%s%s%s\r\n", substr(l, 1, 12), new, substr(l, 17, 1), res, substr(l, 22)
    }
}
