// The scanner examines one plug-in file per run; until plug-in scanning exists it has nothing to report.
int main()
{
    return 0;
}
