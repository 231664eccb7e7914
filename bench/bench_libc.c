/* The least a program can be: linked to the C library alone, it starts and
 * exits. The baseline of bench/startup's process start. */
int main(void)
{
    return 0;
}
